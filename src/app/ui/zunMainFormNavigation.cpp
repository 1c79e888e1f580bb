// Navigation in the text from the main window's side: block jumps, and later bookmarks,
// the cursor trace and the changed-line jump. Each handler hands over to the editor.
#include "app/ui/zunMainForm.h"

#include "editor/ui/zunEditPage.h"

void TForm1Zunfor::menuSearchJumpBracketClick()
{
    // Only a text editor with the focus: the command follows the caret the user sees.
    if (auto* edit = qobject_cast<TZunEdit*>(funcGetFocusedEditObj()))
        edit->CommandDispatcher(TZunEdit::cmJumpBracket);
}
