#pragma once
// What the code explorer window needs of the main window. The explorer room never
// includes the main window: the main window hands it an implementation of this.
#include <QString>

class QWidget;
class TZunEdit;
class TZunPageControl;

namespace Zun {

class CodeExplorerHost {
public:
    struct ActiveDocument {
        int index = -1;             // the active document tab, -1 when none
        QString caption;            // its tab caption
        TZunEdit* editor = nullptr; // null when the tab is no text page
    };

    virtual ~CodeExplorerHost() = default;

    // Read after the main window's own status refresh.
    virtual ActiveDocument activeDocument() = 0;
    // The document tabs (PageControlZunEdit); their captions identify the explorer's tabs.
    virtual TZunPageControl* documentPages() const = 0;
    // The window the explorer is placed beside.
    virtual QWidget* mainWindow() const = 0;
    // Makes a document tab the active one, as a click on it would.
    virtual void activateDocument(int index) = 0;
    // The caret goes to the 1-based line, which is scrolled to the top of the view as far as
    // the view goes.
    virtual void procOnSetLineToSpecific(TZunEdit* edit, int line) = 0;
    // A cursor-trace entry of the given kind at the caret of the active editor.
    virtual void procOnAddCursorTrace(int kind) = 0;
};

} // namespace Zun
