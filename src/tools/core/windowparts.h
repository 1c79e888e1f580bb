#pragma once
// Names for the numbers the main window shares with its users: status panels and title
// modes.
#include <QString>

namespace Zun {

// Status-bar panels, by index.
namespace StatusPanel {
enum : int {
    Caret = 0,      // "Line : … Col : … Total : …"
    Unsaved = 1,    // "*" while the document is not saved
    Ime = 2,        // input-method state
    LineEnding = 3, // "CR", "LF", "CRLF"
    Encoding = 4,   // the document's encoding name
    ReadOnly = 5,   // "読み取り専用"
    Message = 6,    // outcomes of searches and conversions
    Count = 7
};
}

// Window caption modes of procSetTitle.
namespace TitleMode {
enum : int {
    Plain = 0,   // the program's name alone
    Caption = 1, // the program's name and the active page's caption
    File = 2     // the program's name and the active document's path
};
}

} // namespace Zun
