#pragma once
// The numbered menu commands of the seven categories: the index is the key in the
// shortcut file and the row of the category's enabling table.
#include <QString>
#include <QStringList>
#include <span>

namespace Zun {

enum class MenuCategory { File, Edit, Search, Project, Tool, View, Window };
inline constexpr int kMenuCategoryCount = 7;

struct CommandDef {
    const char* name;       // menu item object name
    const char* caption;    // menu caption with its accelerator
    const char* defaultKey; // shortcut text of the default file; "" for none
    unsigned enabledStates; // bit s set: enabled while the category is in state s
};

// Section name in the shortcut file: "file", "edit", ... "window".
QString categorySection(MenuCategory c);
std::span<const CommandDef> commands(MenuCategory c);
inline bool commandEnabled(const CommandDef& d, int state)
{
    return state >= 0 && state < 32 && (d.enabledStates >> state) & 1u;
}

// Default content of the shortcut file, one entry per line.
QStringList defaultShortcutLines();

// A caption as shown in lists: "&" dropped, cut at the first "(" or ")" or line break.
QString listCaption(const QString& caption);

} // namespace Zun
