// Projects from the main window's side: the project tabs' place, the Project menu, the
// project popup and the project entries of the editor popup, and what the project commands
// ask of the main window. The projects room's control does the work.
#include "app/ui/zunMainForm.h"

#include "documents/ui/zunAppPage.h"
#include "documents/ui/zunDocPage.h"
#include "editor/ui/zunEditPage.h"
#include "hex/ui/zunEditPageHex.h"
#include "projects/ui/zunProjectsControl.h"
#include "projects/ui/zunTreeView.h"
#include "tools/core/windowparts.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>

using namespace Zun;

// A friend of the window: the project area's state and folders are the window's own.
class MainFormProjectsHost : public ProjectsHost {
public:
    // The host keeps a plain pointer to the window. It is created in connectProjectHandlers and
    // handed to ProjectsControl, which is itself a child of the window.
    explicit MainFormProjectsHost(TForm1Zunfor* form) : m_form(form) {}

    TZunPageControl* projectPages() const override { return m_form->PageControlZunTree; }
    QWidget* mainWindow() const override { return m_form; }
    const Settings& settings() const override { return m_form->m_settings; }
    QString projectFolder() const override { return m_form->PrjDir; }
    QString startFolder() const override { return m_form->funcStartDir(); }

    ActiveDocument activeDocument() override
    {
        // The refresh runs first so the page and focused editor returned are current. With no
        // page, both editor and page are null.
        m_form->procRefresh();
        TZunDocPage* page = m_form->currentPage();
        return {page ? page->focusedEdit() : nullptr, page, m_form->currentDir()};
    }
    bool procOpenFile(const QString& path, qint32 itemNo) override
    {
        return m_form->procOpenFile(path, itemNo);
    }
    void openNamedFile(const QString& text) override
    {
        // The file spec is parsed into PendingFilePos, which procOpenFile then reads. The open's
        // result is not passed back.
        m_form->procParseFileSpec(text);
        m_form->procOpenFile(m_form->PendingFilePos.fileName);
    }
    void procOpenBinaryFile(const QString& path) override { m_form->procOpenBinaryFile(path); }
    void procAddFileHistory(const QString& path) override { m_form->procAddFileHistory(path); }
    void procAddProjectHistory(const QString& path) override
    {
        m_form->procAddProjectHistory(path);
    }

    QStringList documentCaptions() override
    {
        m_form->procRefresh();
        // Captions are in tab order, so a caption's position is the index that activeDocumentIndex
        // and activateDocument use.
        QStringList captions;
        for (int i = 0; i < m_form->PageControlZunEdit->count(); ++i)
            captions << m_form->PageControlZunEdit->tabText(i);
        return captions;
    }
    int activeDocumentIndex() const override { return m_form->PageControlZunEdit->currentIndex(); }
    void activateDocument(int index) override
    {
        // The tab changes first, then the focus is set on the newly current page.
        m_form->PageControlZunEdit->setCurrentIndex(index);
        m_form->procCtrlSetFocus();
    }
    void procCtrlSetFocus() override { m_form->procCtrlSetFocus(); }
    void setStatusMessage(const QString& text) override
    {
        m_form->procSetStatusBarString(StatusPanel::Message, text);
    }

    bool projectAreaShown() const override { return m_form->ProjectPaneShown; }
    void procOpenProjectArea() override { m_form->procOpenProjectArea(); }
    void procCloseProjectArea() override { m_form->procCloseProjectArea(); }
    void procApplyProjectColors() override { m_form->procApplyProjectColors(); }
    void showProjectPopup(const QPoint& globalPos) override
    {
        // Goes through the window's popup routine, which enables the Project command table before
        // showing the menu.
        m_form->PopupMenuProjectPopup(globalPos);
    }

private:
    TForm1Zunfor* m_form;
};

// ---- the project tabs ------------------------------------------------------------------

TZunTree* TForm1Zunfor::currentProjectTree() const
{
    // Null while ProjectsControl has not been made, that is, before connectProjectHandlers.
    return m_projects ? m_projects->currentTree() : nullptr;
}

ProjectModel* TForm1Zunfor::currentProject() const
{
    return m_projects ? m_projects->currentProject() : nullptr;
}

ProjectNode* TForm1Zunfor::selectedProjectNode() const
{
    return m_projects ? m_projects->selectedNode() : nullptr;
}

// Counts project tabs directly, so it works even before the control exists.
int TForm1Zunfor::projectCount() const
{
    return PageControlZunTree->count();
}

bool TForm1Zunfor::procOpenProject(const QString& fileName)
{
    // m_projects is used without a check: connectProjectHandlers must already have run.
    return m_projects->open(fileName);
}

void TForm1Zunfor::connectProjectHandlers()
{
    // Must run only once: a second control would replace the first.
    Q_ASSERT(!m_projects);
    m_projects = new ProjectsControl(std::make_unique<MainFormProjectsHost>(this), this);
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
    // An entry missing from m_actions is skipped. These entries bypass the command table and stay
    // enabled.
    for (const auto& [name, handler] : items)
        if (QAction* a = m_actions.value(QLatin1String(name)))
            connect(a, &QAction::triggered, this, handler);
    if (QMenu* popup = popupMenu(QStringLiteral("PopupMenuProject")))
        // As with the menu bar: the table's states hold while the popup is open only.
        connect(popup, &QMenu::aboutToHide, this, [this] {
            // Null slots in the category's list are skipped; every other Project action is enabled
            // again.
            for (QAction* a : m_commands[int(MenuCategory::Project)])
                if (a)
                    a->setEnabled(true);
        });
}

bool TForm1Zunfor::dispatchProjectCommand(const QString& name)
{
    using Handler = void (TForm1Zunfor::*)();
    // Several names share a handler: the menu and popup delete entries, and the menu move entries,
    // which use the popup handlers.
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

// enableCategory sets the table's states just before the popup shows. The aboutToHide connection
// re-enables them afterwards.
void TForm1Zunfor::PopupMenuProjectPopup(const QPoint& globalPos)
{
    QMenu* menu = popupMenu(QStringLiteral("PopupMenuProject"));
    if (!menu)
        return;
    enableCategory(MenuCategory::Project);
    menu->popup(globalPos);
}

// ---- start and end ---------------------------------------------------------------------

void TForm1Zunfor::procReopenProjects()
{
    // std::exchange hands the saved list to reopen and leaves LastProjectList empty. reopen's
    // result decides whether the project area shows.
    ProjectPaneShown = m_projects->reopen(std::exchange(LastProjectList, {}));
    procArrangeAreas();
    if (ProjectPaneShown) {
        // Each pane gets at least 50: a stored width of 20 becomes 50. projectLayout 0 puts the
        // project pane first, and any other value puts it second.
        const int project = qMax(50, ProjectPaneWidth);
        const int edit = qMax(50, EditPaneWidth);
        SplitterZunH->setSizes(m_settings.projectLayout == 0 ? QList<int>{project, edit}
                                                             : QList<int>{edit, project});
    }
}

// ---- the commands ----------------------------------------------------------------------

void TForm1Zunfor::menuProjectsMakePrjClick()
{
    m_projects->makeProject();
}
void TForm1Zunfor::menuProjectsOpenPrjClick()
{
    m_projects->chooseAndOpen();
}
void TForm1Zunfor::menuProjectsSaveClick()
{
    m_projects->save();
}
void TForm1Zunfor::menuProjectsCloseClick()
{
    m_projects->closeCurrent();
}
void TForm1Zunfor::menuProjectsMakeGroupClick()
{
    m_projects->makeGroup(false);
}
void TForm1Zunfor::popMenuProjectsMakeGroupClick()
{
    m_projects->makeGroup(true);
}
void TForm1Zunfor::menuProjectsAddItemOpenedFileClick()
{
    // The Project menu and the project popup both pass true; only the editor popup's entry passes
    // false.
    m_projects->addOpenedFile(true);
}
void TForm1Zunfor::popMenuProjectsAddItemOpenedFileClick()
{
    m_projects->addOpenedFile(true);
}
void TForm1Zunfor::popMenuEditAddFileProjectClick()
{
    m_projects->addOpenedFile(false);
}
void TForm1Zunfor::menuProjectsAddItemFileFromPCClick()
{
    m_projects->addFiles(false);
}
void TForm1Zunfor::popMenuProjectsAddItemFileFromPCClick()
{
    m_projects->addFiles(true);
}
void TForm1Zunfor::menuProjectsAddItemDirFromPCClick()
{
    m_projects->addDirectory(false);
}
void TForm1Zunfor::popMenuProjectsAddItemDirFromPCClick()
{
    m_projects->addDirectory(true);
}
void TForm1Zunfor::menuProjectsDeleteItemClick()
{
    m_projects->deleteItem();
}
void TForm1Zunfor::menuProjectsDeleteItemsClick()
{
    m_projects->deleteMissingItems();
}
void TForm1Zunfor::popMenuProjectsClearTrashClick()
{
    m_projects->emptyTrash();
}
void TForm1Zunfor::menuProjectsDuplicateOneClick()
{
    m_projects->duplicate(DuplicateMode::ThisItem);
}
void TForm1Zunfor::menuProjectsDuplicateDirClick()
{
    m_projects->duplicate(DuplicateMode::Structure);
}
void TForm1Zunfor::menuProjectsDuplicateAllClick()
{
    m_projects->duplicate(DuplicateMode::All);
}
void TForm1Zunfor::popMenuProjectsMoveUpClick()
{
    m_projects->moveItem(true);
}
void TForm1Zunfor::popMenuProjectsMoveDownClick()
{
    m_projects->moveItem(false);
}
void TForm1Zunfor::popMenuProjectsSortNodeAClick()
{
    // false sorts for the "A" entry, true for the "D" entry.
    m_projects->sortItems(false);
}
void TForm1Zunfor::popMenuProjectsSortNodeDClick()
{
    m_projects->sortItems(true);
}
void TForm1Zunfor::popMenuProjectsResetItemIndexClick()
{
    m_projects->resetItemNumbers();
}
void TForm1Zunfor::popMenuProjectsOpenItemMainClick()
{
    m_projects->openItem(false);
}
void TForm1Zunfor::popMenuProjectsOpenItemBinMainClick()
{
    m_projects->openItem(true);
}
void TForm1Zunfor::popMenuProjectsOpenItemRelatedClick()
{
    m_projects->openItemWithSystem();
}
void TForm1Zunfor::popMenuProjectsNodePropertyClick()
{
    m_projects->editItemProperties();
}
void TForm1Zunfor::popMenuEditOpenDocumentClick()
{
    m_projects->openSelectedName();
}
void TForm1Zunfor::menuViewEditTabListClick()
{
    m_projects->showDocumentList();
}

// ---- documents and projects ------------------------------------------------------------

void TForm1Zunfor::popMenuEditLinkProjectOnPopup(TZunEdit* edit)
{
    QAction* link = menuAction(QStringLiteral("popMenuEditProjectLink"));
    if (!edit || !link)
        return;
    // The entry's text comes from linkToProjectItem for this document. popMenuEditProjectLinkClick
    // later tests that text.
    link->setText(m_projects->linkToProjectItem(edit->doc()));
    if (QAction* add = menuAction(QStringLiteral("popMenuEditAddFileProject")))
        add->setEnabled(funcCommandAllowed(MenuCategory::Project, 28));
}

void TForm1Zunfor::popMenuEditProjectLinkClick()
{
    // The entry shows a project only for a document the popup found in one.
    const QAction* link = menuAction(QStringLiteral("popMenuEditProjectLink"));
    // A text still equal to "プロジェクト" means no linked item was found, and the click does nothing.
    if (link && link->text() != QStringLiteral("プロジェクト"))
        m_projects->revealLinkedItem();
}
