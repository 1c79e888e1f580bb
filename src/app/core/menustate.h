#pragma once
// The state of each menu category, computed from what the active page offers; the state
// selects the row of the category's enabling table (commandtable.h).
#include "app/core/commandtable.h"

namespace Zun {

// What the window knows about the active page when a menu opens.
struct PageFacts {
    bool page = false;           // a document page is active
    bool mainEdit = false;       // it has a text editor
    bool subEdit = false;        // it is divided
    bool hexEdit = false;        // it has a hex editor (binary page or hex pane)
    bool editFocused = false;    // the focused text editor has the keyboard focus
    bool mainFocused = false;    // MainEdit has the keyboard focus
    bool subFocused = false;     // SubEdit has the keyboard focus
    bool hexFocused = false;     // the hex editor has the keyboard focus
    bool editReadOnly = false;   // the focused text editor is read-only
    bool hexReadOnly = false;    // the hex editor only shows
    bool projectOpen = false;    // a project tab is open
    bool inFilesRunning = false; // a find-in-files run holds the editor
    bool console = false;        // the focused editor hosts a console
};

// States of the categories, the rows of their enabling tables.
namespace FileMenu {
enum : int { Editable = 0, ReadOnly = 1, NoPage = 2, Binary = 3 };
}
namespace EditMenu {
enum : int { Editable = 0, ReadOnly = 1, NoEditor = 2, Hex = 3 };
}
namespace SearchMenu {
enum : int { Editable = 0, ReadOnly = 1, NoEditor = 2, Hex = 3, HexReadOnly = 4, InFiles = 5 };
}
namespace ProjectMenu {
// The node-dependent states 2 … 8 come with the project tree.
enum : int { NoProject = 0, Project = 1 };
}
namespace ToolMenu {
enum : int { Editor = 0, NoEditor = 1, Console = 2 };
}
namespace ViewMenu {
enum : int { PageAndProject = 0, ProjectOnly = 1, PageOnly = 2, Nothing = 3 };
}
namespace WindowMenu {
enum : int { CanDivide = 0, NoTextFocus = 1, Divided = 2, DividedUnfocused = 3, HexView = 4 };
}

int menuState(MenuCategory category, const PageFacts& facts);

} // namespace Zun
