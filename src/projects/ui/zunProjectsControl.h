#pragma once
// The project commands: the project tabs' trees, opening, saving and closing projects,
// changing their items, opening an item's file, and the link of a document to its item.
// The window keeps the tab control, the menus and their states, and forwards the commands.
#include "projects/core/projectmodel.h"
#include "projects/ui/zunProjectsHost.h"

#include <QObject>

#include <memory>

class TForm3FileList;
class TForm5PrjProperty;
class TZunPageControl;
class TZunTree;

namespace Zun {

class Document;

class ProjectsControl : public QObject {
    Q_OBJECT
public:
    // The host's project tabs must exist; the dialogs are made here, as the window's.
    explicit ProjectsControl(std::unique_ptr<ProjectsHost> host, QObject* parent = nullptr);
    ~ProjectsControl() override;

    // ---- the open projects ----
    int count() const;
    TZunTree* tree(int tab) const;
    // The active project tab's tree, its project and selected node; null when none.
    TZunTree* currentTree() const;
    ProjectModel* currentProject() const;
    ProjectNode* selectedNode() const;
    // The open projects' files, in tab order; empty for a project never saved.
    QStringList projectFiles() const;
    // Every tree takes the project font of the settings.
    void applyFont();

    // ---- new, open, save, close ----
    void makeProject();
    // Asks for a ".zpr" file and opens it.
    void chooseAndOpen();
    // Opens a ".zpr" file in a new project tab; false when refused or unreadable (a
    // damaged file is reported with its line).
    bool open(const QString& fileName);
    // Saves the tree's project (the current one when null), asking for a name when it
    // has none; false when cancelled or the write failed.
    bool save(TZunTree* tree = nullptr);
    void closeCurrent();
    // Closes a project tab, asking to save a changed project; false when a wanted save
    // did not happen (the tab stays).
    bool close(int tab);
    // The projects of the last run that are to be opened again; true when any was.
    bool reopen(const QStringList& lastProjects);
    // Before the program ends: when any project has changes, every tab is closed, last
    // first, with its question; false when one stays.
    bool closeAllAtExit();

    // ---- the selected item; `save`: the project is saved after a change ----
    void makeGroup(bool save);
    // The active document's file goes below the selected node, and the document is
    // linked to its new item.
    void addOpenedFile(bool save);
    void addFiles(bool save);
    void addDirectory(bool save);
    void deleteItem();
    // Items whose files no longer exist, after asking.
    void deleteMissingItems();
    void emptyTrash();
    void duplicate(DuplicateMode mode);
    void moveItem(bool up);
    void sortItems(bool descending);
    void resetItemNumbers();
    void openItem(bool binary);
    // The item's file or folder is given to the desktop.
    void openItemWithSystem();
    void editItemProperties();

    // ---- documents and projects ----
    // While the project area is shown, the document is linked to the first item of the
    // open projects with its file (that project's tab becomes the active one), or
    // unlinked. Returns the text of the popup's project entry.
    QString linkToProjectItem(Document& doc);
    // Selects the focused document's item in the project it is linked to.
    void revealLinkedItem();
    // The project file whose path holds the focused editor's selection is opened; with
    // more than one, the user picks.
    void openSelectedName();
    // The list of document tabs; the one picked becomes the active one.
    void showDocumentList();

private:
    TZunTree* addTab(std::unique_ptr<ProjectModel> model, const QString& caption);
    std::unique_ptr<ProjectModel> load(const QString& fileName);
    QStringList tabCaptions() const;
    QFont treeFont() const;
    void currentTabChanged();
    // Says what keeps a command on the selected node from running; false then.
    bool checkSelection(const char* trashMessage);
    QString dialogFolder() const;

    std::unique_ptr<ProjectsHost> m_host;
    TZunPageControl* m_pages;
    QString m_projectDir; // folder of the project dialogs: the last project opened or saved
    TForm5PrjProperty* m_property = nullptr;
    TForm3FileList* m_fileList = nullptr;
};

} // namespace Zun
