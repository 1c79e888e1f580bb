// Projects: the project tabs, the Project menu, the project popup and the project entries
// of the editor popup. The tree and its model do the work; the window asks the user.
#include "app/ui/zunMainForm.h"
#include "documents/ui/zunDocPage.h"

#include "documents/core/filetypes.h"
#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "hex/ui/zunEditPageHex.h"
#include "projects/core/projectmodel.h"
#include "projects/core/projectrules.h"
#include "projects/ui/zunFileList.h"
#include "projects/ui/zunPrjProperty.h"
#include "projects/ui/zunTreeView.h"
#include "tools/core/windowparts.h"
#include "tools/ui/zunDialogExec.h"
#include "tools/ui/zunFileDialog.h"
#include "tools/ui/zunInputBox.h"
#include "tools/ui/zunMessage.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

using namespace Zun;

namespace {

const QString kProjectFilter = QStringLiteral("プロジェクトファイル (*.zpr)");

QString tr8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// ---- the project tabs ------------------------------------------------------------------

TZunTree* TForm1Zunfor::projectTree(int tab) const
{
    QWidget* page = PageControlZunTree->widget(tab);
    return page ? page->findChild<TZunTree*>() : nullptr;
}

TZunTree* TForm1Zunfor::currentProjectTree() const
{
    return projectTree(PageControlZunTree->currentIndex());
}

ProjectModel* TForm1Zunfor::currentProject() const
{
    TZunTree* tree = currentProjectTree();
    return tree ? tree->projectModel() : nullptr;
}

ProjectNode* TForm1Zunfor::selectedProjectNode() const
{
    TZunTree* tree = currentProjectTree();
    return tree ? tree->selectedNode() : nullptr;
}

int TForm1Zunfor::projectCount() const
{
    return PageControlZunTree->count();
}

QStringList TForm1Zunfor::projectTabCaptions() const
{
    QStringList captions;
    for (int i = 0; i < PageControlZunTree->count(); ++i)
        captions << PageControlZunTree->tabText(i);
    return captions;
}

QStringList TForm1Zunfor::funcOpenProjectFiles() const
{
    QStringList files;
    for (int i = 0; i < PageControlZunTree->count(); ++i)
        if (TZunTree* tree = projectTree(i))
            files << tree->projectModel()->projectFileName();
    return files;
}

TZunTree* TForm1Zunfor::addProjectTab(std::unique_ptr<ProjectModel> model, const QString& caption)
{
    // The page holds the tree so that colours and focus find it below the page.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetZunTree"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tree = new TZunTree(std::move(model), page);
    layout->addWidget(tree);
    page->setFocusProxy(tree);
    tree->setFont(
        QFont(m_settings.projectFontName.isEmpty() ? defaultFontName() : m_settings.projectFontName,
              m_settings.projectFontSize > 0 ? m_settings.projectFontSize : 9));
    connect(tree, &TZunTree::escapePressed, this, &TForm1Zunfor::procCtrlSetFocus);
    connect(tree, &TZunTree::popupRequested, this, &TForm1Zunfor::PopupMenuProjectPopup);
    connect(tree, &TZunTree::openRequested, this, &TForm1Zunfor::popMenuProjectsOpenItemMainClick);
    connect(tree, &TZunTree::deleteRequested, this, &TForm1Zunfor::menuProjectsDeleteItemClick);
    connect(tree, &TZunTree::nextProjectRequested, this, [this] {
        const int n = PageControlZunTree->count();
        if (n < 2)
            return;
        PageControlZunTree->setCurrentIndex((PageControlZunTree->currentIndex() + 1) % n);
        if (TZunTree* next = currentProjectTree())
            next->setFocus();
    });
    const int index = PageControlZunTree->addPage(page, caption);
    PageControlZunTree->setCurrentIndex(index);
    procApplyProjectColors();
    tree->expand(tree->projectModel()->indexOf(tree->zunTreeRoot()));
    return tree;
}

void TForm1Zunfor::PageControlZunTreeChange(int index)
{
    Q_UNUSED(index)
    TZunTree* tree = currentProjectTree();
    if (tree && PanelZunTree->isAncestorOf(QApplication::focusWidget()))
        tree->setFocus();
}

void TForm1Zunfor::connectProjectHandlers()
{
    connect(PageControlZunTree, &QTabWidget::currentChanged, this,
            &TForm1Zunfor::PageControlZunTreeChange);
    // Items outside the command table: always enabled.
    const std::pair<const char*, void (TForm1Zunfor::*)()> items[] = {
        {"popMenuProjectsOpenItemMain", &TForm1Zunfor::popMenuProjectsOpenItemMainClick},
        {"popMenuProjectsOpenItemBinMain", &TForm1Zunfor::popMenuProjectsOpenItemBinMainClick},
        {"popMenuProjectsOpenItemRelated", &TForm1Zunfor::popMenuProjectsOpenItemRelatedClick},
        {"popMenuProjectsSortNodeA", &TForm1Zunfor::popMenuProjectsSortNodeAClick},
        {"popMenuProjectsSortNodeD", &TForm1Zunfor::popMenuProjectsSortNodeDClick},
        {"popMenuProjectsMoveUp", &TForm1Zunfor::popMenuProjectsMoveUpClick},
        {"popMenuProjectsMoveDown", &TForm1Zunfor::popMenuProjectsMoveDownClick},
        {"popMenuProjectsDuplicateOne", &TForm1Zunfor::menuProjectsDuplicateOneClick},
        {"popMenuProjectsDuplicateDir", &TForm1Zunfor::menuProjectsDuplicateDirClick},
        {"popMenuProjectsDuplicateAll", &TForm1Zunfor::menuProjectsDuplicateAllClick},
        {"popMenuProjectsNodeProperty", &TForm1Zunfor::popMenuProjectsNodePropertyClick},
        {"popMenuEditProjectLink", &TForm1Zunfor::popMenuEditProjectLinkClick},
        {"popMenuEditOpenDocument", &TForm1Zunfor::popMenuEditOpenDocumentClick},
    };
    for (const auto& [name, handler] : items)
        if (QAction* a = m_actions.value(QLatin1String(name)))
            connect(a, &QAction::triggered, this, handler);
    if (QMenu* popup = popupMenu(QStringLiteral("PopupMenuProject")))
        // As with the menu bar: the table's states hold while the popup is open only.
        connect(popup, &QMenu::aboutToHide, this, [this] {
            for (QAction* a : m_commands[int(MenuCategory::Project)])
                if (a)
                    a->setEnabled(true);
        });
    Form5PrjProperty = new TForm5PrjProperty(this);
    Form3FileList = new TForm3FileList(this);
    Form3FileList->activateTab = [this](int index) {
        PageControlZunEdit->setCurrentIndex(index);
        procCtrlSetFocus();
    };
}

bool TForm1Zunfor::dispatchProjectCommand(const QString& name)
{
    using Handler = void (TForm1Zunfor::*)();
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("menuProjectsMakePrj"), &TForm1Zunfor::menuProjectsMakePrjClick},
        {QStringLiteral("menuProjectsOpenPrj"), &TForm1Zunfor::menuProjectsOpenPrjClick},
        {QStringLiteral("menuProjectsSave"), &TForm1Zunfor::menuProjectsSaveClick},
        {QStringLiteral("menuProjectsClose"), &TForm1Zunfor::menuProjectsCloseClick},
        {QStringLiteral("menuProjectsDeleteItem"), &TForm1Zunfor::menuProjectsDeleteItemClick},
        {QStringLiteral("popMenuProjectsDeleteItem"), &TForm1Zunfor::menuProjectsDeleteItemClick},
        {QStringLiteral("menuProjectsMoveUp"), &TForm1Zunfor::popMenuProjectsMoveUpClick},
        {QStringLiteral("menuProjectsMoveDown"), &TForm1Zunfor::popMenuProjectsMoveDownClick},
        {QStringLiteral("menuProjectsMakeGroup"), &TForm1Zunfor::menuProjectsMakeGroupClick},
        {QStringLiteral("popMenuProjectsMakeGroup"), &TForm1Zunfor::popMenuProjectsMakeGroupClick},
        {QStringLiteral("menuProjectsAddItemOpenedFile"),
         &TForm1Zunfor::menuProjectsAddItemOpenedFileClick},
        {QStringLiteral("popMenuProjectsAddItemOpenedFile"),
         &TForm1Zunfor::popMenuProjectsAddItemOpenedFileClick},
        {QStringLiteral("popMenuEditAddFileProject"),
         &TForm1Zunfor::popMenuEditAddFileProjectClick},
        {QStringLiteral("menuProjectsAddItemFileFromPC"),
         &TForm1Zunfor::menuProjectsAddItemFileFromPCClick},
        {QStringLiteral("popMenuProjectsAddItemFileFromPC"),
         &TForm1Zunfor::popMenuProjectsAddItemFileFromPCClick},
        {QStringLiteral("menuProjectsAddItemDirFromPC"),
         &TForm1Zunfor::menuProjectsAddItemDirFromPCClick},
        {QStringLiteral("popMenuProjectsAddItemDirFromPC"),
         &TForm1Zunfor::popMenuProjectsAddItemDirFromPCClick},
        {QStringLiteral("menuProjectsDeleteItems"), &TForm1Zunfor::menuProjectsDeleteItemsClick},
        {QStringLiteral("popMenuProjectsClearTrash"),
         &TForm1Zunfor::popMenuProjectsClearTrashClick},
        {QStringLiteral("menuProjectsDuplicateOne"), &TForm1Zunfor::menuProjectsDuplicateOneClick},
        {QStringLiteral("menuProjectsDuplicateDir"), &TForm1Zunfor::menuProjectsDuplicateDirClick},
        {QStringLiteral("menuProjectsDuplicateAll"), &TForm1Zunfor::menuProjectsDuplicateAllClick},
        {QStringLiteral("popMenuProjectsResetItemIndex"),
         &TForm1Zunfor::popMenuProjectsResetItemIndexClick},
        {QStringLiteral("menuViewEditTabList"), &TForm1Zunfor::menuViewEditTabListClick},
    };
    const auto h = handlers.value(name);
    if (!h)
        return false;
    (this->*h)();
    return true;
}

void TForm1Zunfor::PopupMenuProjectPopup(const QPoint& globalPos)
{
    QMenu* menu = popupMenu(QStringLiteral("PopupMenuProject"));
    if (!menu)
        return;
    enableCategory(MenuCategory::Project);
    menu->popup(globalPos);
}

// ---- new, open, save, close -------------------------------------------------------------

void TForm1Zunfor::menuProjectsMakePrjClick()
{
    if (projectCount() >= MaxOpenProjects)
        return;
    TZunTree* tree = addProjectTab(std::make_unique<ProjectModel>(), tr8(NewProjectTabCaption));
    if (!ProjectPaneShown)
        procOpenProjectArea();
    tree->selectNode(tree->zunTreeRoot());
    tree->setFocus();
}

void TForm1Zunfor::menuProjectsOpenPrjClick()
{
    if (projectCount() >= MaxOpenProjects)
        return;
    FileDialogRequest req;
    req.title = QStringLiteral("プロジェクト");
    req.directory = m_projectDir.isEmpty() ? PrjDir : m_projectDir;
    req.filters = QStringList{kProjectFilter};
    const FileDialogAnswer a = runFileDialog(this, req);
    if (!a.accepted || a.files.isEmpty())
        return;
    procOpenProject(a.files.first());
}

bool TForm1Zunfor::procOpenProject(const QString& fileName)
{
    if (projectCount() >= MaxOpenProjects || !isProjectFileName(fileName) ||
        isProjectNameOpen(fileName, projectTabCaptions()))
        return false;
    ProjectModel::LoadResult loaded = ProjectModel::load(fileName);
    if (!loaded.model) {
        // Nothing of a damaged file is shown: the message names the file and the line.
        showMessage(this, loaded.result.message, QMessageBox::Ok, QMessageBox::Critical,
                    QStringLiteral("プロジェクト"));
        return false;
    }
    loaded.model->setProjectName(projectNameFor(fileName));
    loaded.model->setBookmarkFileName(fileName);
    const QString caption = loaded.model->projectName();
    TZunTree* tree = addProjectTab(std::move(loaded.model), caption);
    tree->selectNode(tree->zunTreeRoot());
    m_projectDir = QFileInfo(fileName).absolutePath();
    procAddProjectHistory(QFileInfo(fileName).absoluteFilePath());
    procCtrlProjectViewVisible();
    return true;
}

void TForm1Zunfor::menuProjectsSaveClick()
{
    procOnSaveProject();
}

bool TForm1Zunfor::procOnSaveProject(TZunTree* tree)
{
    if (!tree)
        tree = currentProjectTree();
    if (!tree)
        return false;
    ProjectModel* model = tree->projectModel();
    QString fileName = model->projectFileName();
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        for (;;) {
            FileDialogRequest req;
            req.save = true;
            req.title = QStringLiteral("プロジェクト保存");
            req.directory = m_projectDir.isEmpty() ? PrjDir : m_projectDir;
            req.filters = QStringList{kProjectFilter};
            const FileDialogAnswer a = runFileDialog(this, req);
            if (!a.accepted || a.files.isEmpty())
                return false;
            fileName = a.files.first();
            if (QFileInfo(fileName).suffix().isEmpty())
                fileName += QStringLiteral(".zpr");
            const QString name = projectNameFor(fileName);
            QStringList others = projectTabCaptions();
            others.removeAt(PageControlZunTree->indexOf(tree->parentWidget()));
            if (isProjectNameOpen(fileName, others)) {
                if (showMessage(this,
                                QStringLiteral("プロジェクトは開かれています。\n"
                                               "別の名称を適用して下さい。"),
                                QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Critical,
                                QStringLiteral("重複確認 : ") + name) == QMessageBox::Yes)
                    continue;
                return false;
            }
            if (QFileInfo::exists(fileName) &&
                showMessage(this, QStringLiteral("プロジェクトは存在します。\n上書きしますか？"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                            QStringLiteral("上書き確認: ") + fileName) != QMessageBox::Yes)
                continue;
            break;
        }
        const ProjectResult saved = model->saveAs(fileName);
        if (!saved.ok) {
            showMessage(this, saved.message, QMessageBox::Ok, QMessageBox::Critical,
                        QStringLiteral("プロジェクト保存"));
            return false;
        }
        for (int i = 0; i < PageControlZunTree->count(); ++i)
            if (projectTree(i) == tree) {
                PageControlZunTree->setCurrentIndex(i);
                PageControlZunTree->setTabText(i, model->projectName());
            }
        m_projectDir = QFileInfo(fileName).absolutePath();
    } else {
        const ProjectResult saved = model->saveToFile(fileName);
        if (!saved.ok) {
            showMessage(this, saved.message, QMessageBox::Ok, QMessageBox::Critical,
                        QStringLiteral("プロジェクト保存"));
            return false;
        }
    }
    procAddProjectHistory(QFileInfo(fileName).absoluteFilePath());
    return true;
}

void TForm1Zunfor::menuProjectsCloseClick()
{
    if (projectCount() > 0)
        procCloseProject(PageControlZunTree->currentIndex());
}

bool TForm1Zunfor::procCloseProject(int tab)
{
    TZunTree* tree = projectTree(tab);
    if (!tree)
        return false;
    if (!tree->projectModel()->isProjectSaved()) {
        const auto answer = showMessage(
            this, QStringLiteral("プロジェクトが変更されています。\n保存しますか？"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
            QStringLiteral("プロジェクトファイルを保存: ") + PageControlZunTree->tabText(tab));
        // A save that did not happen keeps the project open: its changes are not lost.
        if (answer == QMessageBox::Yes && !procOnSaveProject(tree))
            return false;
    }
    tab = PageControlZunTree->indexOf(tree->parentWidget());
    QWidget* page = PageControlZunTree->widget(tab);
    PageControlZunTree->setUpdatesEnabled(false);
    PageControlZunTree->removePage(tab);
    if (tab > 0)
        PageControlZunTree->setCurrentIndex(tab - 1);
    PageControlZunTree->setUpdatesEnabled(true);
    delete page;
    if (PageControlZunTree->count() == 0) {
        if (ProjectPaneShown)
            procCloseProjectArea();
    } else {
        PageControlZunTreeChange(PageControlZunTree->currentIndex());
    }
    return true;
}

void TForm1Zunfor::procReopenProjects()
{
    const QStringList files = projectsToReopen(LastProjectList, m_settings.reopenProject);
    LastProjectList.clear();
    ProjectPaneShown = false;
    for (const QString& f : files) {
        if (!isProjectFileName(f) || isProjectNameOpen(f, projectTabCaptions()))
            continue;
        ProjectModel::LoadResult loaded = ProjectModel::load(f);
        if (!loaded.model) {
            showMessage(this, loaded.result.message, QMessageBox::Ok, QMessageBox::Critical,
                        QStringLiteral("プロジェクト"));
            continue;
        }
        loaded.model->setProjectName(projectNameFor(f));
        loaded.model->setBookmarkFileName(f);
        const QString caption = loaded.model->projectName();
        addProjectTab(std::move(loaded.model), caption)->selectNode(nullptr);
        ProjectPaneShown = true;
    }
    if (projectCount() > 0)
        PageControlZunTree->setCurrentIndex(0);
    procArrangeAreas();
    if (ProjectPaneShown) {
        const int project = qMax(50, ProjectPaneWidth);
        const int edit = qMax(50, EditPaneWidth);
        SplitterZunH->setSizes(m_settings.projectLayout == 0 ? QList<int>{project, edit}
                                                             : QList<int>{edit, project});
    }
}

bool TForm1Zunfor::procCloseProjectsAtExit()
{
    bool changed = false;
    for (int i = 0; i < projectCount(); ++i)
        if (!projectTree(i)->projectModel()->isProjectSaved())
            changed = true;
    if (!changed)
        return true;
    while (projectCount() > 0) {
        PageControlZunTree->setCurrentIndex(projectCount() - 1);
        if (!procCloseProject(projectCount() - 1))
            return false;
    }
    return true;
}

// ---- adding ----------------------------------------------------------------------------

// The checks of the commands that act on the selected node: a selection, and not the
// trash (with `trashMessage`). Says what is wrong and returns false.
bool TForm1Zunfor::funcProjectCommandChecks(const char* trashMessage)
{
    ProjectModel* model = currentProject();
    if (!model || model->nodeCount() == 0) {
        showMessage(this, tr8(MsgCreateProjectFirst));
        return false;
    }
    ProjectNode* node = selectedProjectNode();
    if (!node) {
        showMessage(this, tr8(MsgSelectFolder));
        return false;
    }
    if (trashMessage && (model->isTrash(node) || node->caption() == tr8(TrashCaption))) {
        showMessage(this, tr8(trashMessage));
        return false;
    }
    return true;
}

void TForm1Zunfor::menuProjectsMakeGroupClick()
{
    procMakeGroup(false);
}
void TForm1Zunfor::popMenuProjectsMakeGroupClick()
{
    procMakeGroup(true);
}

void TForm1Zunfor::procMakeGroup(bool save)
{
    if (!funcProjectCommandChecks(MsgNoGroupInTrash))
        return;
    TZunTree* tree = currentProjectTree();
    ProjectNode* parent = tree->selectedNode();
    const QString name =
        procZunInputQuery(QStringLiteral("グループ作成"), QStringLiteral("フォルダ名"));
    if (name.isEmpty() || !tree)
        return;
    if (ProjectNode* group = tree->projectModel()->addGroup(parent, name)) {
        tree->scrollTo(tree->projectModel()->indexOf(group));
        if (save)
            procOnSaveProject(tree);
    }
}

void TForm1Zunfor::menuProjectsAddItemOpenedFileClick()
{
    procAddOpenedFile(true);
}
void TForm1Zunfor::popMenuProjectsAddItemOpenedFileClick()
{
    procAddOpenedFile(true);
}
void TForm1Zunfor::popMenuEditAddFileProjectClick()
{
    procAddOpenedFile(false);
}

void TForm1Zunfor::procAddOpenedFile(bool save)
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    TZunTree* tree = currentProjectTree();
    if (!tree)
        return;
    if (!funcProjectCommandChecks(MsgNoItemInTrash))
        return;
    TZunDocPage* page = currentPage();
    const QString path = page ? page->document().fileName() : QString();
    if (path.isEmpty())
        return;
    ProjectModel* model = tree->projectModel();
    const bool wasSaved = model->isProjectSaved();
    ProjectNode* node = model->addItem(tree->selectedNode(), path, QFileInfo(path).isFile());
    if (!node)
        return;
    if (edit) {
        Document& doc = edit->doc();
        doc.linkToProject(node->itemNo(),
                          wasSaved ? model->bookmarkFileName() : doc.projectBookmarkFile());
    }
    tree->scrollTo(model->indexOf(node));
    if (save)
        procOnSaveProject(tree);
}

void TForm1Zunfor::menuProjectsAddItemFileFromPCClick()
{
    procAddFiles(false);
}
void TForm1Zunfor::popMenuProjectsAddItemFileFromPCClick()
{
    procAddFiles(true);
}

void TForm1Zunfor::procAddFiles(bool save)
{
    procRefresh();
    TZunTree* tree = currentProjectTree();
    if (!tree || !tree->selectedNode())
        return;
    FileDialogRequest req;
    req.title = QStringLiteral("ファイルを開く");
    req.directory = currentDir();
    req.filters = dialogFilters(false);
    req.multiple = true;
    const FileDialogAnswer a = runFileDialog(this, req);
    if (!a.accepted || a.files.isEmpty() || !tree->selectedNode())
        return;
    const QList<ProjectNode*> added = tree->projectModel()->addFiles(tree->selectedNode(), a.files);
    if (!added.isEmpty())
        tree->scrollTo(tree->projectModel()->indexOf(added.last()));
    if (save && !added.isEmpty())
        procOnSaveProject(tree);
}

void TForm1Zunfor::menuProjectsAddItemDirFromPCClick()
{
    procAddDirectory(false);
}
void TForm1Zunfor::popMenuProjectsAddItemDirFromPCClick()
{
    procAddDirectory(true);
}

void TForm1Zunfor::procAddDirectory(bool save)
{
    procRefresh();
    QPointer<TZunTree> tree = currentProjectTree();
    if (!tree || !tree->selectedNode())
        return;
    FileDialogRequest req;
    req.title = QStringLiteral("ディレクトリ選択");
    req.directory = currentDir();
    req.chooseFolder = true;
    const FileDialogAnswer a = runFileDialog(this, req);
    if (!a.accepted || a.files.isEmpty() || !tree || !tree->selectedNode())
        return;
    const QString dir = QDir::cleanPath(a.files.first());
    const bool withFolder =
        showMessage(this,
                    QStringLiteral("ディレクトリ\n") + QDir::toNativeSeparators(dir) +
                        QStringLiteral("を\n登録しますか？"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                    QStringLiteral("ディレクトリ登録確認")) == QMessageBox::Yes;
    if (!tree || !tree->selectedNode())
        return;
    // A large directory takes a while: the window repaints and shows where the reading
    // is. Input waits, so no command can change the tree meanwhile.
    const AddProgress progress = [this](int added, const QString& path) {
        procSetStatusBarString(StatusPanel::Message,
                               QStringLiteral("%1 : %2").arg(added).arg(path));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    };
    ProjectNode* under =
        tree->projectModel()->addDirectory(tree->selectedNode(), dir, withFolder, progress);
    procSetStatusBarString(StatusPanel::Message, QString());
    if (!tree)
        return;
    if (under && withFolder)
        tree->selectNode(under);
    showMessage(this, QStringLiteral("アイテムを追加しました。"), QMessageBox::Yes,
                QMessageBox::Information, QStringLiteral("アイテム登録"));
    if (save && tree)
        procOnSaveProject(tree);
}

// ---- removing, tidying, duplicating, moving --------------------------------------------

void TForm1Zunfor::menuProjectsDeleteItemClick()
{
    if (!funcProjectCommandChecks(nullptr))
        return;
    TZunTree* tree = currentProjectTree();
    const DeleteResult r = tree->projectModel()->deleteItem(tree->selectedNode());
    switch (r.outcome) {
    case DeleteOutcome::RefusedRoot:
        showMessage(this, tr8(MsgRootNotDeletable));
        return;
    case DeleteOutcome::RefusedTrash:
        showMessage(this, tr8(MsgTrashNotDeletable));
        return;
    case DeleteOutcome::NoNode:
        return;
    case DeleteOutcome::MovedToTrash:
    case DeleteOutcome::DeletedForGood:
        tree->selectNode(r.select);
        return;
    }
}

void TForm1Zunfor::menuProjectsDeleteItemsClick()
{
    TZunTree* tree = currentProjectTree();
    if (!tree)
        return;
    ProjectModel* model = tree->projectModel();
    const MissingItems missing = model->collectMissing(model->root());
    if (missing.count() == 0)
        return;
    const auto answer = showMessage(
        this, QStringLiteral("%1件のファイルが存在しません。\n削除しますか？").arg(missing.count()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QStringLiteral("削除確認"));
    if (answer == QMessageBox::Yes)
        model->deleteMissing(model->root(), missing);
}

void TForm1Zunfor::popMenuProjectsClearTrashClick()
{
    TZunTree* tree = currentProjectTree();
    if (!tree)
        return;
    ProjectNode* node = tree->selectedNode();
    if (!node || node->caption() != tr8(TrashCaption) || !node->hasChildren())
        return;
    tree->projectModel()->emptyTrash();
    procOnSaveProject(tree);
}

void TForm1Zunfor::menuProjectsDuplicateOneClick()
{
    procDuplicate(int(DuplicateMode::ThisItem));
}
void TForm1Zunfor::menuProjectsDuplicateDirClick()
{
    procDuplicate(int(DuplicateMode::Structure));
}
void TForm1Zunfor::menuProjectsDuplicateAllClick()
{
    procDuplicate(int(DuplicateMode::All));
}

void TForm1Zunfor::procDuplicate(int mode)
{
    if (!funcProjectCommandChecks(MsgNoGroupInTrash))
        return;
    TZunTree* tree = currentProjectTree();
    if (ProjectNode* copy =
            tree->projectModel()->duplicate(tree->selectedNode(), DuplicateMode(mode)))
        tree->scrollTo(tree->projectModel()->indexOf(copy));
}

void TForm1Zunfor::popMenuProjectsMoveUpClick()
{
    procMoveProjectNode(true);
}
void TForm1Zunfor::popMenuProjectsMoveDownClick()
{
    procMoveProjectNode(false);
}

void TForm1Zunfor::procMoveProjectNode(bool up)
{
    TZunTree* tree = currentProjectTree();
    ProjectNode* node = tree ? tree->selectedNode() : nullptr;
    if (node && tree->projectModel()->moveAmongSiblings(node, up))
        tree->selectNode(node);
}

void TForm1Zunfor::popMenuProjectsSortNodeAClick()
{
    procSortProjectNode(false);
}
void TForm1Zunfor::popMenuProjectsSortNodeDClick()
{
    procSortProjectNode(true);
}

void TForm1Zunfor::procSortProjectNode(bool descending)
{
    TZunTree* tree = currentProjectTree();
    ProjectNode* node = tree ? tree->selectedNode() : nullptr;
    if (!node)
        return;
    tree->projectModel()->sortChildren(node, descending);
    tree->selectNode(node);
}

void TForm1Zunfor::popMenuProjectsResetItemIndexClick()
{
    if (ProjectModel* model = currentProject())
        model->resetItemNumbers();
}

// ---- opening items ---------------------------------------------------------------------

void TForm1Zunfor::popMenuProjectsOpenItemMainClick()
{
    procOnOpenFileProjectNode(false);
}
void TForm1Zunfor::popMenuProjectsOpenItemBinMainClick()
{
    procOnOpenFileProjectNode(true);
}

void TForm1Zunfor::procOnOpenFileProjectNode(bool binary)
{
    TZunTree* tree = currentProjectTree();
    ProjectNode* node = tree ? tree->selectedNode() : nullptr;
    if (!node)
        return;
    const QString path = localPathOf(node->path());
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        showMessage(this, tr8(MsgFileMissing) + node->path(), QMessageBox::Ok,
                    QMessageBox::Warning);
        return;
    }
    const ProjectModel* model = tree->projectModel();
    const QString projectName = PageControlZunTree->tabText(PageControlZunTree->currentIndex());
    const qint32 itemNo = node->itemNo();
    if (binary) {
        procOpenBinaryFile(path);
        procAddFileHistory(QFileInfo(path).absoluteFilePath());
    } else if (procOpenFile(path, itemNo)) {
        procRefresh();
        if (focusedEdit()) {
            focusedEdit()->doc().linkToProject(itemNo, model->bookmarkFileName(), projectName);
        }
    }
    procCtrlSetFocus();
}

void TForm1Zunfor::popMenuProjectsOpenItemRelatedClick()
{
    ProjectNode* node = selectedProjectNode();
    if (!node)
        return;
    const QString path = localPathOf(node->path());
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        showMessage(this, tr8(MsgFileMissing) + node->path(), QMessageBox::Ok,
                    QMessageBox::Warning);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TForm1Zunfor::popMenuProjectsNodePropertyClick()
{
    TZunTree* tree = currentProjectTree();
    ProjectNode* node = tree ? tree->selectedNode() : nullptr;
    if (!node)
        return;
    ProjectModel* model = tree->projectModel();
    const bool fixed = model->isRoot(node) || model->isTrash(node);
    Form5PrjProperty->procShowNode(fixed ? 0 : node->kind(), fixed, node->caption(), node->path(),
                                   node->itemNo());
    QPointer<TZunTree> guard = tree;
    if (execDialog(Form5PrjProperty) != QDialog::Accepted || fixed || !guard)
        return;
    // The node may have gone while the dialog was open (a drop, a close): look it up.
    bool alive = false;
    model->forEachNode([&](ProjectNode* n) { alive = alive || n == node; });
    if (!alive)
        return;
    if (model->setCaptionAndPath(node, Form5PrjProperty->EditNodeName->text(),
                                 Form5PrjProperty->EditNodePath->text()))
        procOnSaveProject(tree);
}

// ---- documents and projects ------------------------------------------------------------

void TForm1Zunfor::popMenuEditLinkProjectOnPopup(TZunEdit* edit)
{
    QAction* link = menuAction(QStringLiteral("popMenuEditProjectLink"));
    if (!edit || !link)
        return;
    Document& doc = edit->doc();
    if (projectCount() > 0 && ProjectPaneShown) {
        doc.setProjectName(tr8("プロジェクト"));
        const int before = PageControlZunTree->currentIndex();
        bool found = false;
        for (int i = 0; i < projectCount() && !found; ++i) {
            const ProjectModel* model = projectTree(i)->projectModel();
            const ProjectModel::ItemLink hit = model->findItemByPath(doc.fileName());
            if (!hit.found)
                continue;
            PageControlZunTree->setCurrentIndex(i);
            doc.linkToProject(hit.itemNo, hit.bookmarkFileName,
                              model->projectName().isEmpty() ? PageControlZunTree->tabText(i)
                                                             : model->projectName());
            found = true;
        }
        if (!found) {
            PageControlZunTree->setCurrentIndex(before);
            // An old number would make the bookmarks overwrite another item's line.
            doc.unlinkProjectItem();
        }
    }
    const QString name = doc.projectName().isEmpty() ? tr8("プロジェクト") : doc.projectName();
    link->setText(name == tr8("プロジェクト") ? name : QStringLiteral("プロジェクト:") + name);
    if (QAction* add = menuAction(QStringLiteral("popMenuEditAddFileProject")))
        add->setEnabled(funcCommandAllowed(MenuCategory::Project, 28));
}

void TForm1Zunfor::popMenuEditProjectLinkClick()
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    QAction* link = menuAction(QStringLiteral("popMenuEditProjectLink"));
    if (!edit || !link || link->text() == tr8("プロジェクト"))
        return;
    const Document& doc = edit->doc();
    if (doc.projectName().isEmpty() || doc.projectName() == tr8("プロジェクト"))
        return;
    for (int i = 0; i < projectCount(); ++i) {
        PageControlZunTree->setCurrentIndex(i);
        if (projectTree(i)->funcSelectItemByPath(doc.fileName())) {
            if (!ProjectPaneShown)
                procOpenProjectArea();
            projectTree(i)->setFocus();
            return;
        }
    }
}

void TForm1Zunfor::popMenuEditOpenDocumentClick()
{
    procRefresh();
    TZunEdit* edit = focusedEdit();
    if (!edit)
        return;
    const QString text = edit->selectedText();
    if (text.isEmpty())
        return;
    // The file items of every open project whose path holds the selected name.
    QStringList candidates;
    for (int i = 0; i < projectCount(); ++i)
        projectTree(i)->projectModel()->forEachNode([&](ProjectNode* n) {
            if (n->isFile() && n->path().contains(text) && !candidates.contains(n->path()))
                candidates << n->path();
        });
    QString chosen;
    if (candidates.size() == 1) {
        chosen = candidates.first();
    } else if (candidates.size() > 1) {
        QList<std::pair<QString, QString>> rows;
        for (int i = 0; i < candidates.size(); ++i)
            rows.append({QString::number(i), candidates[i]});
        Form3FileList->procFill(rows, 1, 0);
        execDialog(Form3FileList);
        chosen = Form3FileList->ChosenPath;
    }
    if (chosen.isEmpty())
        return;
    const QString path = localPathOf(chosen);
    if (!QFileInfo(path).isFile()) {
        showMessage(this, tr8(MsgFileMissing) + chosen, QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    procParseFileSpec(path);
    procOpenFile(PendingFilePos.fileName);
    procCtrlSetFocus();
}

void TForm1Zunfor::menuViewEditTabListClick()
{
    procRefresh();
    QList<std::pair<QString, QString>> rows;
    for (int i = 0; i < PageControlZunEdit->count(); ++i)
        rows.append({QString::number(i + 1), PageControlZunEdit->tabText(i)});
    if (rows.isEmpty())
        return;
    Form3FileList->procFill(rows, 0, qMax(0, PageControlZunEdit->currentIndex()));
    execDialog(Form3FileList);
}
