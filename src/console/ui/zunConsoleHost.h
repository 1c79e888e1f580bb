#pragma once
// What the console commands need of the main window. The console room never includes the
// main window: the main window hands it an implementation of this.
#include <QString>

class TZunEdit;

namespace Zun {

class ConsoleHost {
public:
    // The active page's editors; null where there is none.
    struct Editors {
        TZunEdit* focused = nullptr;
        TZunEdit* main = nullptr; // the page's first pane
        TZunEdit* sub = nullptr;  // its second pane while the page is divided
    };
    // The item selected in the active project tab.
    struct ProjectItem {
        bool selected = false;
        QString path; // as stored, in local form
        bool isFile = false;
    };

    virtual ~ConsoleHost() = default;

    // Read after the main window's own status refresh.
    virtual Editors currentEditors() = 0;
    virtual ProjectItem selectedProjectItem() const = 0;
    // Whether the Tool menu's calculator item is checked.
    virtual bool calculatorChecked() const = 0;
    // A command the user sent goes into the command history.
    virtual void procAddRecentCommand(const QString& command) = 0;
    // A box for the user. Called from the event loop, never from inside a poll or a key
    // handler of the editor that asked.
    virtual void showMessage(const QString& text) = 0;
};

} // namespace Zun
