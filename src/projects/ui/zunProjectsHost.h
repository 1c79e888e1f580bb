#pragma once
// What the project commands need of the main window. The projects room never includes the
// main window: the main window hands it an implementation of this.
#include <QString>
#include <QStringList>

class QPoint;
class QWidget;
class TZunEdit;
class TZunDocPage;
class TZunPageControl;

namespace Zun {

struct Settings;

class ProjectsHost {
public:
    struct ActiveDocument {
        TZunEdit* editor = nullptr; // the focused text editor; null when none has the focus
        TZunDocPage* page = nullptr; // the current document tab; null when none
        QString folder;             // folder of the page's file; empty for an unnamed page
    };

    virtual ~ProjectsHost() = default;

    // The project tabs, built with the window's areas; the control fills and empties them.
    virtual TZunPageControl* projectPages() const = 0;
    // Parent of the boxes and dialogs of the project commands.
    virtual QWidget* mainWindow() const = 0;
    virtual const Settings& settings() const = 0;
    // The installation's folder of projects, where the project choosers start until a
    // project was opened or saved.
    virtual QString projectFolder() const = 0;
    // Where file choosers start when the active page has no folder.
    virtual QString startFolder() const = 0;

    // Read after the main window's own status refresh.
    virtual ActiveDocument activeDocument() = 0;
    // Opens a file as a text page whose bookmarks are the project item's; false when no
    // page shows it afterwards.
    virtual bool procOpenFile(const QString& path, qint32 itemNo) = 0;
    // Opens a file named as the user may type it, a position after the name included.
    virtual void openNamedFile(const QString& text) = 0;
    virtual void procOpenBinaryFile(const QString& path) = 0;
    virtual void procAddFileHistory(const QString& path) = 0;
    virtual void procAddProjectHistory(const QString& path) = 0;

    // The document tabs' captions (read after the main window's own status refresh), the
    // active one (-1 when none), and making one the active one with its editor focused.
    virtual QStringList documentCaptions() = 0;
    virtual int activeDocumentIndex() const = 0;
    virtual void activateDocument(int index) = 0;
    // The focus goes back to the active document.
    virtual void procCtrlSetFocus() = 0;
    virtual void setStatusMessage(const QString& text) = 0;

    // The project area beside the documents.
    virtual bool projectAreaShown() const = 0;
    virtual void procOpenProjectArea() = 0;
    virtual void procCloseProjectArea() = 0;
    // A new project tab takes the colours of the editor's set.
    virtual void procApplyProjectColors() = 0;
    virtual void showProjectPopup(const QPoint& globalPos) = 0;
};

} // namespace Zun
