#pragma once
// The state of each menu category, computed from what the active page offers; the state
// selects the row of the category's enabling table (commandtable.h).
#include "tools/core/commandtable.h"

namespace Zun {

// What the window knows about the active page when a menu opens.
struct PageFacts {
    bool page = false;           // a document page is active
    bool mainEdit = false;       // it has a text editor
    bool subEdit = false;        // it is divided
    bool hexEdit = false;        // it has a hex editor (binary page or hex pane)
    bool editFocused = false;    // the focused text editor has the keyboard focus
    bool mainFocused = false;    // the main text editor has the keyboard focus
    bool subFocused = false;     // the lower pane has the keyboard focus
    bool hexFocused = false;     // the hex editor has the keyboard focus
    bool editReadOnly = false;   // the focused text editor is read-only
    bool hexReadOnly = false;    // the hex editor only shows
    bool projectOpen = false;    // a project tab is open
    int projectNodeState = 1;    // ProjectMenu state of the current tree's selection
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
enum : int {
    NoProject = 0, // also any selection the other states do not cover
    Project = 1,   // nothing selected
    EmptyRoot = 2,
    Root = 3,
    EmptyTrash = 4,
    Trash = 5,
    EmptyFolder = 6,
    Folder = 7,
    File = 8,
};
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
