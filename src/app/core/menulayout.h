#pragma once
#include <span>
namespace Zun {
// One entry of a menu tree, in display order. A parent of "" means the item hangs
// directly on its root (root is "MainMenuZun" or the popup menu's name).
// A separator has name "-" (caption "").
struct MenuItemDef {
    const char* root;     // "MainMenuZun", "PopupMenuEditPage", "PopupMenuHexEditPage", "PopupMenuTabSheet", "PopupMenuOutput", "PopupMenuProject"
    const char* name;     // component object name, e.g. "menuFileOpen"; "-" for a separator
    const char* caption;  // UTF-8 caption exactly as the description gives it (with & accelerators), e.g. "開く(&O)"
    const char* parent;   // object name of the submenu/top-level menu item that holds it; "" for top-level
    bool checkable;       // item shows a check mark (e.g. read-only toggle)
    const char* hint = ""; // UTF-8 text shown while the pointer rests on the item; "" for none
};
std::span<const MenuItemDef> menuLayout();
// Submenus whose entries are added at run time (histories, encodings, line endings):
// they hold no item of the layout but are submenus all the same.
bool isRuntimeSubmenu(const char* name);
}
