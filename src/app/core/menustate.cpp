/*
 * Each case tests the page facts in a fixed order and returns the first state that fits, so the
 * order of the ifs is the priority between states. The int returned is a constant from the
 * category's namespace in menustate.h.
 */
#include "app/core/menustate.h"

namespace Zun {

int menuState(MenuCategory category, const PageFacts& f)
{
    switch (category) {
    case MenuCategory::File:
        if (!f.page)
            return FileMenu::NoPage;
        if (f.hexEdit)
            return FileMenu::Binary;
        // Read-only counts here only for a focused editor, so a read-only editor without the focus
        // gives Editable.
        return f.editFocused && f.editReadOnly ? FileMenu::ReadOnly : FileMenu::Editable;
    case MenuCategory::Edit:
        if (!f.page || (!f.editFocused && !f.hexFocused))
            return EditMenu::NoEditor;
        if (f.editFocused)
            return f.editReadOnly ? EditMenu::ReadOnly : EditMenu::Editable;
        // A focused hex editor that is not read-only gives Hex; a read-only hex editor shares the
        // text ReadOnly row.
        return f.hexReadOnly ? EditMenu::ReadOnly : EditMenu::Hex;
    case MenuCategory::Search:
        // A run in files holds the menu wherever no hex editor has the focus: only its
        // stop command is offered, so runs never overlap.
        if (f.page && f.hexFocused && !f.editFocused)
            return f.hexReadOnly ? SearchMenu::HexReadOnly : SearchMenu::Hex;
        if (f.inFilesRunning)
            return SearchMenu::InFiles;
        if (!f.page || !f.editFocused)
            return SearchMenu::NoEditor;
        return f.editReadOnly ? SearchMenu::ReadOnly : SearchMenu::Editable;
    case MenuCategory::Project:
        if (!f.projectOpen)
            return ProjectMenu::NoProject;
        // projectNodeState is a plain int set elsewhere; values outside 0..8 fall back to
        // NoProject, e.g. 9 or -1 gives 0.
        return f.projectNodeState >= ProjectMenu::NoProject && f.projectNodeState <= ProjectMenu::File
                   ? f.projectNodeState
                   : ProjectMenu::NoProject;
    case MenuCategory::Tool:
        if (f.editFocused)
            return f.console ? ToolMenu::Console : ToolMenu::Editor;
        return ToolMenu::NoEditor;
    case MenuCategory::View:
        if (f.page)
            return f.projectOpen ? ViewMenu::PageAndProject : ViewMenu::PageOnly;
        return f.projectOpen ? ViewMenu::ProjectOnly : ViewMenu::Nothing;
    case MenuCategory::Window:
        // A page with both a text and a hex editor gives HexView before any focus test.
        if (f.page && f.mainEdit && f.hexEdit)
            return WindowMenu::HexView;
        if (!f.page || !f.mainEdit)
            return WindowMenu::NoTextFocus;
        if (f.subEdit)
            return f.mainFocused || f.subFocused ? WindowMenu::Divided : WindowMenu::DividedUnfocused;
        return f.mainFocused ? WindowMenu::CanDivide : WindowMenu::NoTextFocus;
    }
    // Reached only when category matches no case.
    return 0;
}

} // namespace Zun
