/*
 * Drives the open projects, one tab per project, each page holding a TZunTree over its
 * ProjectModel. The host supplies the main window, settings, documents, status line and the
 * project area, while the tab widget `m_pages` is the only record of which projects are open. Each
 * command takes the current tab's tree and its selected node, asks the model to change, then
 * scrolls to or selects the result and saves on request. File dialogs, message boxes and input
 * boxes run nested event loops, so trees and models are held through QPointer or looked up again
 * after each one before they are used. One property dialog and one list dialog are built once and
 * refilled for each use, and `m_projectDir` remembers the last project folder for the next file
 * dialog.
 */
#include "projects/ui/zunProjectsControl.h"

#include "config/core/settings.h"
#include "documents/core/document.h"
#include "documents/core/filetypes.h"
#include "documents/ui/zunAppPage.h"
#include "documents/ui/zunDocPage.h"
#include "editor/ui/zunEditPage.h"
#include "projects/core/projectrules.h"
#include "projects/ui/zunFileList.h"
#include "projects/ui/zunPrjProperty.h"
#include "projects/ui/zunTreeView.h"
#include "tools/ui/zunDialogExec.h"
#include "tools/ui/zunFileDialog.h"
#include "tools/ui/zunInputBox.h"
#include "tools/ui/zunMessage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace Zun {

namespace {

// The one filter shared by the open and save dialogs for project files.
const QString kProjectFilter = QStringLiteral("プロジェクトファイル (*.zpr)");

// Turns the UTF-8 message and caption constants into QString.
QString tr8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

ProjectsControl::ProjectsControl(std::unique_ptr<ProjectsHost> host, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_pages(m_host->projectPages())
{
    connect(m_pages, &QTabWidget::currentChanged, this, &ProjectsControl::currentTabChanged);
    // Both dialogs are children of the main window and are reused: procShowNode and procFill reset
    // their contents each time.
    m_property = new TForm5PrjProperty(m_host->mainWindow());
    m_fileList = new TForm3FileList(m_host->mainWindow());
    // The list rows come from documentCaptions in order, so the chosen row index is the host's
    // document index.
    m_fileList->activateTab = [this](int index) { m_host->activateDocument(index); };
}

ProjectsControl::~ProjectsControl() = default;

// ---- the open projects -----------------------------------------------------------------

int ProjectsControl::count() const
{
    return m_pages->count();
}

TZunTree* ProjectsControl::tree(int tab) const
{
    QWidget* page = m_pages->widget(tab);
    // The tree is found below the page. An index out of range, such as -1 when no tab is open,
    // gives null.
    return page ? page->findChild<TZunTree*>() : nullptr;
}

TZunTree* ProjectsControl::currentTree() const
{
    return tree(m_pages->currentIndex());
}

ProjectModel* ProjectsControl::currentProject() const
{
    TZunTree* t = currentTree();
    return t ? t->projectModel() : nullptr;
}

ProjectNode* ProjectsControl::selectedNode() const
{
    TZunTree* t = currentTree();
    return t ? t->selectedNode() : nullptr;
}

QStringList ProjectsControl::projectFiles() const
{
    QStringList files;
    for (int i = 0; i < count(); ++i)
        if (TZunTree* t = tree(i))
            files << t->projectModel()->projectFileName();
    return files;
}

QStringList ProjectsControl::tabCaptions() const
{
    QStringList captions;
    for (int i = 0; i < count(); ++i)
        captions << m_pages->tabText(i);
    return captions;
}

QFont ProjectsControl::treeFont() const
{
    const Settings& settings = m_host->settings();
    // An empty font name falls back to the default font and a size of 0 or less falls back to 9
    // points.
    return QFont(settings.projectFontName.isEmpty() ? defaultFontName() : settings.projectFontName,
                 settings.projectFontSize > 0 ? settings.projectFontSize : 9);
}

void ProjectsControl::applyFont()
{
    const QFont font = treeFont();
    for (int i = 0; i < count(); ++i)
        if (TZunTree* t = tree(i))
            t->setFont(font);
}

TZunTree* ProjectsControl::addTab(std::unique_ptr<ProjectModel> model, const QString& caption)
{
    // The page holds the tree so that colours and focus find it below the page.
    auto* page = new QWidget;
    // The page is created without a parent; addPage hands it to the tab widget and close deletes
    // it, along with the tree below it.
    page->setObjectName(QStringLiteral("TabSheetZunTree"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* t = new TZunTree(std::move(model), page);
    layout->addWidget(t);
    // With the tree as focus proxy, focusing the page focuses the tree.
    page->setFocusProxy(t);
    t->setFont(treeFont());
    connect(t, &TZunTree::escapePressed, this, [this] { m_host->procCtrlSetFocus(); });
    connect(t, &TZunTree::popupRequested, this,
            [this](const QPoint& globalPos) { m_host->showProjectPopup(globalPos); });
    connect(t, &TZunTree::openRequested, this, [this] { openItem(false); });
    connect(t, &TZunTree::deleteRequested, this, &ProjectsControl::deleteItem);
    // The next-project key cycles through the tabs: with 3 tabs and tab 2 current, tab 0 comes
    // next. With one tab it does nothing.
    connect(t, &TZunTree::nextProjectRequested, this, [this] {
        const int n = count();
        if (n < 2)
            return;
        m_pages->setCurrentIndex((m_pages->currentIndex() + 1) % n);
        if (TZunTree* next = currentTree())
            next->setFocus();
    });
    const int index = m_pages->addPage(page, caption);
    m_pages->setCurrentIndex(index);
    // Colours are applied after the page is added so that the new tree receives them too.
    m_host->procApplyProjectColors();
    t->expand(t->projectModel()->indexOf(t->zunTreeRoot()));
    return t;
}

void ProjectsControl::currentTabChanged()
{
    TZunTree* t = currentTree();
    QWidget* focus = QApplication::focusWidget();
    // The tree takes the focus only when the focus was already inside the tab area, so a tab
    // change made from elsewhere leaves the editor focused.
    if (t && focus && (focus == m_pages || m_pages->isAncestorOf(focus)))
        t->setFocus();
}

QString ProjectsControl::dialogFolder() const
{
    // The last project folder is used, or the host's project folder before any project has been
    // opened or saved as.
    return m_projectDir.isEmpty() ? m_host->projectFolder() : m_projectDir;
}

// ---- new, open, save, close -------------------------------------------------------------

void ProjectsControl::makeProject()
{
    // At the limit of open projects the command does nothing and gives no message.
    if (count() >= MaxOpenProjects)
        return;
    TZunTree* t = addTab(std::make_unique<ProjectModel>(), tr8(NewProjectTabCaption));
    if (!m_host->projectAreaShown())
        m_host->procOpenProjectArea();
    // The root is selected so that the adding commands have a target at once.
    t->selectNode(t->zunTreeRoot());
    t->setFocus();
}

void ProjectsControl::chooseAndOpen()
{
    if (count() >= MaxOpenProjects)
        return;
    FileDialogRequest req;
    req.title = QStringLiteral("プロジェクト");
    req.directory = dialogFolder();
    req.filters = QStringList{kProjectFilter};
    const FileDialogAnswer a = runFileDialog(m_host->mainWindow(), req);
    if (!a.accepted || a.files.isEmpty())
        return;
    open(a.files.first());
}

std::unique_ptr<ProjectModel> ProjectsControl::load(const QString& fileName)
{
    // A failed load shows the model's message and returns null, so no tab is made.
    ProjectModel::LoadResult loaded = ProjectModel::load(fileName);
    if (!loaded.model) {
        // Nothing of a damaged file is shown: the message names the file and the line.
        showMessage(m_host->mainWindow(), loaded.result.message, QMessageBox::Ok,
                    QMessageBox::Critical, QStringLiteral("プロジェクト"));
        return nullptr;
    }
    // The project name comes from the file name and the bookmark file is the project file itself.
    loaded.model->setProjectName(projectNameFor(fileName));
    loaded.model->setBookmarkFileName(fileName);
    return std::move(loaded.model);
}

bool ProjectsControl::open(const QString& fileName)
{
    // Refused silently when the limit is reached, when the name is not a project file name, or
    // when a project of the same name is already a tab caption.
    if (count() >= MaxOpenProjects || !isProjectFileName(fileName) ||
        isProjectNameOpen(fileName, tabCaptions()))
        return false;
    std::unique_ptr<ProjectModel> model = load(fileName);
    if (!model)
        return false;
    const QString caption = model->projectName();
    TZunTree* t = addTab(std::move(model), caption);
    t->selectNode(t->zunTreeRoot());
    // Remembered so that the next project dialog opens in this folder.
    m_projectDir = QFileInfo(fileName).absolutePath();
    m_host->procAddProjectHistory(QFileInfo(fileName).absoluteFilePath());
    // Not the View menu's toggle: with the focus in the area already, that would hide it.
    if (!m_host->projectAreaShown())
        m_host->procOpenProjectArea();
    t->setFocus();
    return true;
}

bool ProjectsControl::save(TZunTree* t)
{
    if (!t)
        t = currentTree();
    if (!t)
        return false;
    QWidget* window = m_host->mainWindow();
    ProjectModel* model = t->projectModel();
    QString fileName = model->projectFileName();
    // A project with no file name, or whose file is gone, goes through the save-as loop; otherwise
    // it is written in place.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        for (;;) {
            FileDialogRequest req;
            req.save = true;
            req.title = QStringLiteral("プロジェクト保存");
            req.directory = dialogFolder();
            req.filters = QStringList{kProjectFilter};
            const FileDialogAnswer a = runFileDialog(window, req);
            // Cancelling the dialog ends the save with false and nothing written.
            if (!a.accepted || a.files.isEmpty())
                return false;
            fileName = a.files.first();
            // A name without a suffix gets ".zpr", so "work" becomes "work.zpr", while "work.bak"
            // is kept as it is.
            if (QFileInfo(fileName).suffix().isEmpty())
                fileName += QStringLiteral(".zpr");
            const QString name = projectNameFor(fileName);
            QStringList others = tabCaptions();
            // This tab's own caption is left out, so saving under the project's current name is
            // not taken as a clash with itself.
            others.removeAt(m_pages->indexOf(t->parentWidget()));
            // On a clash, Yes asks for another name and Cancel gives up the save.
            if (isProjectNameOpen(fileName, others)) {
                if (showMessage(window,
                                QStringLiteral("プロジェクトは開かれています。\n"
                                               "別の名称を適用して下さい。"),
                                QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Critical,
                                QStringLiteral("重複確認 : ") + name) == QMessageBox::Yes)
                    continue;
                return false;
            }
            // Declining to overwrite an existing file goes back to the dialog instead of ending
            // the save.
            if (QFileInfo::exists(fileName) &&
                showMessage(window, QStringLiteral("プロジェクトは存在します。\n上書きしますか？"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                            QStringLiteral("上書き確認: ") + fileName) != QMessageBox::Yes)
                continue;
            break;
        }
        const ProjectResult saved = model->saveAs(fileName);
        if (!saved.ok) {
            showMessage(window, saved.message, QMessageBox::Ok, QMessageBox::Critical,
                        QStringLiteral("プロジェクト保存"));
            return false;
        }
        // The tab caption is refreshed from the model's project name and the tab becomes current.
        for (int i = 0; i < count(); ++i)
            if (tree(i) == t) {
                m_pages->setCurrentIndex(i);
                m_pages->setTabText(i, model->projectName());
            }
        // Only the save-as path moves the remembered folder; both paths add the file to the
        // history.
        m_projectDir = QFileInfo(fileName).absolutePath();
    } else {
        const ProjectResult saved = model->saveToFile(fileName);
        if (!saved.ok) {
            showMessage(window, saved.message, QMessageBox::Ok, QMessageBox::Critical,
                        QStringLiteral("プロジェクト保存"));
            return false;
        }
    }
    m_host->procAddProjectHistory(QFileInfo(fileName).absoluteFilePath());
    return true;
}

void ProjectsControl::closeCurrent()
{
    if (count() > 0)
        close(m_pages->currentIndex());
}

bool ProjectsControl::close(int tab)
{
    TZunTree* t = tree(tab);
    if (!t)
        return false;
    // Answering No closes the project without saving.
    if (!t->projectModel()->isProjectSaved()) {
        const auto answer =
            showMessage(m_host->mainWindow(),
                        QStringLiteral("プロジェクトが変更されています。\n保存しますか？"),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                        QStringLiteral("プロジェクトファイルを保存: ") + m_pages->tabText(tab));
        // A save that did not happen keeps the project open: its changes are not lost.
        if (answer == QMessageBox::Yes && !save(t))
            return false;
    }
    // The question's loop may have moved the tab.
    tab = m_pages->indexOf(t->parentWidget());
    QWidget* page = m_pages->widget(tab);
    // Repaints stay off between the removal and the choice of the new tab, so the two steps appear
    // as one.
    m_pages->setUpdatesEnabled(false);
    m_pages->removePage(tab);
    // The tab to the left becomes current. When the first tab closes, the tab widget's own choice
    // stands.
    if (tab > 0)
        m_pages->setCurrentIndex(tab - 1);
    m_pages->setUpdatesEnabled(true);
    delete page;
    // With the last project closed the project area is hidden; otherwise focus moves to the new
    // current tree as on any tab change.
    if (count() == 0) {
        if (m_host->projectAreaShown())
            m_host->procCloseProjectArea();
    } else {
        currentTabChanged();
    }
    return true;
}

bool ProjectsControl::reopen(const QStringList& lastProjects)
{
    bool any = false;
    // The host setting decides which of the last projects are reopened. Names already open,
    // non-project names and failed loads are skipped, and a failed load still shows its message.
    for (const QString& f : projectsToReopen(lastProjects, m_host->settings().reopenProject)) {
        if (!isProjectFileName(f) || isProjectNameOpen(f, tabCaptions()))
            continue;
        std::unique_ptr<ProjectModel> model = load(f);
        if (!model)
            continue;
        const QString caption = model->projectName();
        // Reopened trees start with no selected node.
        addTab(std::move(model), caption)->selectNode(nullptr);
        any = true;
    }
    // The first tab ends up current, whichever project was loaded last.
    if (count() > 0)
        m_pages->setCurrentIndex(0);
    return any;
}

bool ProjectsControl::closeAllAtExit()
{
    // When every project is saved, the tabs stay as they are and the exit goes ahead.
    bool changed = false;
    for (int i = 0; i < count(); ++i)
        if (!tree(i)->projectModel()->isProjectSaved())
            changed = true;
    if (!changed)
        return true;
    // Tabs are closed from last to first, each made current so that its save question matches the
    // tab in view. The first refusal stops the exit and leaves the remaining tabs open.
    while (count() > 0) {
        m_pages->setCurrentIndex(count() - 1);
        if (!close(count() - 1))
            return false;
    }
    return true;
}

// ---- adding ----------------------------------------------------------------------------

bool ProjectsControl::checkSelection(const char* trashMessage)
{
    // selectionRefusal gives the text to show, or null when the command may go ahead. Without a
    // trash message, deleteItem passes null.
    if (const char* refusal = selectionRefusal(currentProject(), selectedNode(), trashMessage)) {
        showMessage(m_host->mainWindow(), tr8(refusal));
        return false;
    }
    return true;
}

void ProjectsControl::makeGroup(bool saveAfter)
{
    if (!checkSelection(MsgNoGroupInTrash))
        return;
    TZunTree* t = currentTree();
    ProjectNode* parent = t->selectedNode();
    // The box opens where the tree was last clicked.
    InputRequest request{QStringLiteral("グループ作成"), QStringLiteral("フォルダ名"), QString()};
    // The input box opens where the tree was last clicked.
    request.position = t->PopupPoint;
    QPointer<TZunTree> guard = t;
    const QString name = runInputBox(m_host->mainWindow(), request).value_or(QString());
    // A cancelled box or an empty name adds nothing, and the tree may have closed while the box
    // was open.
    if (name.isEmpty() || !guard)
        return;
    if (ProjectNode* group = t->projectModel()->addGroup(parent, name)) {
        t->scrollTo(t->projectModel()->indexOf(group));
        if (saveAfter)
            save(t);
    }
}

void ProjectsControl::addOpenedFile(bool saveAfter)
{
    const ProjectsHost::ActiveDocument active = m_host->activeDocument();
    TZunTree* t = currentTree();
    if (!t)
        return;
    if (!checkSelection(MsgNoItemInTrash))
        return;
    const QString path = active.page ? active.page->document().fileName() : QString();
    if (path.isEmpty())
        return;
    ProjectModel* model = t->projectModel();
    // Read before addItem changes the project. If the project was saved, the document is linked to
    // the project's bookmark file; otherwise it keeps its own bookmark file.
    const bool wasSaved = model->isProjectSaved();
    // The third argument says whether the path is a file on disk now.
    ProjectNode* node = model->addItem(t->selectedNode(), path, QFileInfo(path).isFile());
    if (!node)
        return;
    if (active.editor) {
        Document& doc = active.editor->doc();
        doc.linkToProject(node->itemNo(),
                          wasSaved ? model->bookmarkFileName() : doc.projectBookmarkFile());
    }
    t->scrollTo(model->indexOf(node));
    if (saveAfter)
        save(t);
}

void ProjectsControl::addFiles(bool saveAfter)
{
    const ProjectsHost::ActiveDocument active = m_host->activeDocument();
    TZunTree* t = currentTree();
    if (!t || !t->selectedNode())
        return;
    FileDialogRequest req;
    req.title = QStringLiteral("ファイルを開く");
    // A folder of 2 characters or fewer, such as "C:" or an empty one, falls back to the host's
    // start folder.
    req.directory = active.folder.size() > 2 ? active.folder : m_host->startFolder();
    req.filters = dialogFilters(false);
    req.multiple = true;
    QPointer<TZunTree> guard = t;
    const FileDialogAnswer a = runFileDialog(m_host->mainWindow(), req);
    // The selection is checked again because it may change while the dialog is open.
    if (!a.accepted || a.files.isEmpty() || !guard || !t->selectedNode())
        return;
    const QList<ProjectNode*> added = t->projectModel()->addFiles(t->selectedNode(), a.files);
    if (!added.isEmpty())
        t->scrollTo(t->projectModel()->indexOf(added.last()));
    // Saving happens only when at least one file was added.
    if (saveAfter && !added.isEmpty())
        save(t);
}

void ProjectsControl::addDirectory(bool saveAfter)
{
    const ProjectsHost::ActiveDocument active = m_host->activeDocument();
    QPointer<TZunTree> t = currentTree();
    if (!t || !t->selectedNode())
        return;
    QWidget* window = m_host->mainWindow();
    FileDialogRequest req;
    req.title = QStringLiteral("ディレクトリ選択");
    req.directory = active.folder.size() > 2 ? active.folder : m_host->startFolder();
    req.chooseFolder = true;
    const FileDialogAnswer a = runFileDialog(window, req);
    // `t` is a QPointer, checked after each box because a box's event loop may close the project.
    if (!a.accepted || a.files.isEmpty() || !t || !t->selectedNode())
        return;
    const QString dir = QDir::cleanPath(a.files.first());
    // Yes adds the directory itself as a folder holding its contents; No puts the contents
    // straight under the selected node.
    const bool withFolder =
        showMessage(window,
                    QStringLiteral("ディレクトリ\n") + QDir::toNativeSeparators(dir) +
                        QStringLiteral("を\n登録しますか？"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                    QStringLiteral("ディレクトリ登録確認")) == QMessageBox::Yes;
    if (!t || !t->selectedNode())
        return;
    // A large directory takes a while: the window repaints and shows where the reading
    // is. Input waits, so no command can change the tree meanwhile.
    const AddProgress progress = [this](int added, const QString& path) {
        // The model calls this once every AddProgressInterval nodes. Returning true always lets
        // the reading run to the end.
        m_host->setStatusMessage(QStringLiteral("%1 : %2").arg(added).arg(path));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    };
    // The selected node is read again here, after the question, since the selection may have
    // changed.
    ProjectNode* under =
        t->projectModel()->addDirectory(t->selectedNode(), dir, withFolder, progress);
    m_host->setStatusMessage(QString());
    if (!t)
        return;
    // The new folder is selected only when it was added as a folder and the model returned it.
    if (under && withFolder)
        t->selectNode(under);
    showMessage(window, QStringLiteral("アイテムを追加しました。"), QMessageBox::Yes,
                QMessageBox::Information, QStringLiteral("アイテム登録"));
    if (saveAfter && t)
        save(t);
}

// ---- removing, tidying, duplicating, moving --------------------------------------------

void ProjectsControl::deleteItem()
{
    if (!checkSelection(nullptr))
        return;
    TZunTree* t = currentTree();
    // A node moved to the trash or deleted for good is replaced in the selection by the node the
    // model names. A refused root or trash only shows its message.
    const DeleteResult r = t->projectModel()->deleteItem(t->selectedNode());
    switch (r.outcome) {
    case DeleteOutcome::RefusedRoot:
        showMessage(m_host->mainWindow(), tr8(MsgRootNotDeletable));
        return;
    case DeleteOutcome::RefusedTrash:
        showMessage(m_host->mainWindow(), tr8(MsgTrashNotDeletable));
        return;
    case DeleteOutcome::NoNode:
        return;
    case DeleteOutcome::MovedToTrash:
    case DeleteOutcome::DeletedForGood:
        t->selectNode(r.select);
        return;
    }
}

void ProjectsControl::deleteMissingItems()
{
    TZunTree* t = currentTree();
    if (!t)
        return;
    // The model is guarded because the question's event loop may close the project.
    QPointer<ProjectModel> model = t->projectModel();
    const MissingItems missing = model->collectMissing(model->root());
    if (missing.count() == 0)
        return;
    const auto answer = showMessage(
        m_host->mainWindow(),
        QStringLiteral("%1件のファイルが存在しません。\n削除しますか？").arg(missing.count()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QStringLiteral("削除確認"));
    // The list collected before the question is passed on, so only the items that were counted are
    // deleted.
    if (answer == QMessageBox::Yes && model)
        model->deleteMissing(model->root(), missing);
}

void ProjectsControl::emptyTrash()
{
    TZunTree* t = currentTree();
    if (!t)
        return;
    ProjectNode* node = t->selectedNode();
    // Only a selected trash node with children is emptied, recognised by its caption. An emptied
    // trash is saved at once.
    if (!node || node->caption() != tr8(TrashCaption) || !node->hasChildren())
        return;
    t->projectModel()->emptyTrash();
    save(t);
}

void ProjectsControl::duplicate(DuplicateMode mode)
{
    if (!checkSelection(MsgNoGroupInTrash))
        return;
    TZunTree* t = currentTree();
    if (ProjectNode* copy = t->projectModel()->duplicate(t->selectedNode(), mode))
        t->scrollTo(t->projectModel()->indexOf(copy));
}

void ProjectsControl::moveItem(bool up)
{
    TZunTree* t = currentTree();
    ProjectNode* node = t ? t->selectedNode() : nullptr;
    // The node is selected again only when the model reports that it moved.
    if (node && t->projectModel()->moveAmongSiblings(node, up))
        t->selectNode(node);
}

void ProjectsControl::sortItems(bool descending)
{
    TZunTree* t = currentTree();
    ProjectNode* node = t ? t->selectedNode() : nullptr;
    if (!node)
        return;
    // The children of the selected node are sorted and the selection stays on that node.
    t->projectModel()->sortChildren(node, descending);
    t->selectNode(node);
}

void ProjectsControl::resetItemNumbers()
{
    if (ProjectModel* model = currentProject())
        model->resetItemNumbers();
}

// ---- opening items ---------------------------------------------------------------------

void ProjectsControl::openItem(bool binary)
{
    TZunTree* t = currentTree();
    ProjectNode* node = t ? t->selectedNode() : nullptr;
    if (!node)
        return;
    const QString path = localPathOf(node->path());
    // Only an existing regular file can be opened; anything else shows the missing-file message
    // with the stored path.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        showMessage(m_host->mainWindow(), tr8(MsgFileMissing) + node->path(), QMessageBox::Ok,
                    QMessageBox::Warning);
        return;
    }
    // Opening a page may show boxes whose event loops could close this project.
    const QString bookmarkFile = t->projectModel()->bookmarkFileName();
    const QString projectName = m_pages->tabText(m_pages->currentIndex());
    const qint32 itemNo = node->itemNo();
    if (binary) {
        m_host->procOpenBinaryFile(path);
        m_host->procAddFileHistory(QFileInfo(path).absoluteFilePath());
    } else if (m_host->procOpenFile(path, itemNo)) {
        if (TZunEdit* edit = m_host->activeDocument().editor)
            edit->doc().linkToProject(itemNo, bookmarkFile, projectName);
    }
    m_host->procCtrlSetFocus();
}

void ProjectsControl::openItemWithSystem()
{
    ProjectNode* node = selectedNode();
    if (!node)
        return;
    const QString path = localPathOf(node->path());
    // Unlike openItem, any existing path, a folder included, is handed to the system.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        showMessage(m_host->mainWindow(), tr8(MsgFileMissing) + node->path(), QMessageBox::Ok,
                    QMessageBox::Warning);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ProjectsControl::editItemProperties()
{
    TZunTree* t = currentTree();
    ProjectNode* node = t ? t->selectedNode() : nullptr;
    if (!node)
        return;
    ProjectModel* model = t->projectModel();
    const bool fixed = model->isRoot(node) || model->isTrash(node);
    // The root and the trash always show the folder kind and cannot be edited.
    m_property->procShowNode(fixed ? 0 : node->kind(), fixed, node->caption(), node->path(),
                             node->itemNo());
    QPointer<TZunTree> guard = t;
    if (execDialog(m_property) != QDialog::Accepted || fixed || !guard)
        return;
    // The node may have gone while the dialog was open (a drop, a close): look it up.
    bool alive = false;
    // The node is looked for by pointer among all nodes of the model.
    model->forEachNode([&](ProjectNode* n) { alive = alive || n == node; });
    if (!alive)
        return;
    // The project is saved only when the model reports that the caption or path changed.
    if (model->setCaptionAndPath(node, m_property->EditNodeName->text(),
                                 m_property->EditNodePath->text()))
        save(t);
}

// ---- documents and projects ------------------------------------------------------------

QString ProjectsControl::linkToProjectItem(Document& doc)
{
    const QString plain = tr8("プロジェクト");
    // The document's project link is only looked up while projects are open and the area is shown;
    // otherwise its name stays as it was.
    if (count() > 0 && m_host->projectAreaShown()) {
        doc.setProjectName(plain);
        const int before = m_pages->currentIndex();
        bool found = false;
        // The first project in tab order that holds the file wins and its tab becomes current. A
        // project with an empty name is named by its tab caption.
        for (int i = 0; i < count() && !found; ++i) {
            const ProjectModel* model = tree(i)->projectModel();
            const ProjectModel::ItemLink hit = model->findItemByPath(doc.fileName());
            if (!hit.found)
                continue;
            m_pages->setCurrentIndex(i);
            doc.linkToProject(hit.itemNo, hit.bookmarkFileName,
                              model->projectName().isEmpty() ? m_pages->tabText(i)
                                                             : model->projectName());
            found = true;
        }
        if (!found) {
            // With no match, the tab that was current before returns.
            m_pages->setCurrentIndex(before);
            // An old number would make the bookmarks overwrite another item's line.
            doc.unlinkProjectItem();
        }
    }
    const QString name = doc.projectName().isEmpty() ? plain : doc.projectName();
    // The plain label is returned as is, and a project name is prefixed, for example
    // "プロジェクト:Sample".
    return name == plain ? name : QStringLiteral("プロジェクト:") + name;
}

void ProjectsControl::revealLinkedItem()
{
    TZunEdit* edit = m_host->activeDocument().editor;
    if (!edit)
        return;
    const Document& doc = edit->doc();
    // A document with no name or only the plain label has no item to show.
    if (doc.projectName().isEmpty() || doc.projectName() == tr8("プロジェクト"))
        return;
    for (int i = 0; i < count(); ++i) {
        // Each tab is made current while searching. If none holds the file, the last tab is left
        // current.
        m_pages->setCurrentIndex(i);
        if (tree(i)->funcSelectItemByPath(doc.fileName())) {
            if (!m_host->projectAreaShown())
                m_host->procOpenProjectArea();
            tree(i)->setFocus();
            return;
        }
    }
}

void ProjectsControl::openSelectedName()
{
    TZunEdit* edit = m_host->activeDocument().editor;
    if (!edit)
        return;
    QList<const ProjectModel*> projects;
    for (int i = 0; i < count(); ++i)
        projects << tree(i)->projectModel();
    const QStringList candidates = filesContaining(projects, edit->selectedText());
    QString chosen;
    // A single candidate is opened directly, several go through the list, and none ends the
    // command.
    if (candidates.size() == 1) {
        chosen = candidates.first();
    } else if (candidates.size() > 1) {
        QList<std::pair<QString, QString>> rows;
        for (int i = 0; i < candidates.size(); ++i)
            rows.append({QString::number(i), candidates[i]});
        m_fileList->procFill(rows, 1, 0);
        execDialog(m_fileList);
        // A cancelled list leaves ChosenPath empty, since mode 1 cleared it.
        chosen = m_fileList->ChosenPath;
    }
    if (chosen.isEmpty())
        return;
    const QString path = localPathOf(chosen);
    if (!QFileInfo(path).isFile()) {
        showMessage(m_host->mainWindow(), tr8(MsgFileMissing) + chosen, QMessageBox::Ok,
                    QMessageBox::Warning);
        return;
    }
    m_host->openNamedFile(path);
    m_host->procCtrlSetFocus();
}

void ProjectsControl::showDocumentList()
{
    const QStringList captions = m_host->documentCaptions();
    if (captions.isEmpty())
        return;
    QList<std::pair<QString, QString>> rows;
    for (int i = 0; i < captions.size(); ++i)
        rows.append({QString::number(i + 1), captions[i]});
    m_fileList->procFill(rows, 0, qMax(0, m_host->activeDocumentIndex()));
    execDialog(m_fileList);
}

} // namespace Zun
