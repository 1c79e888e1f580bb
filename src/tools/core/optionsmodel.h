#pragma once
// The editor-option dialog's working copy: settings, shortcut keys, user texts and the
// language groups, edited in memory and written only by commit(). A model is made from
// the window's current state every time the dialog is shown, so a Cancel needs nothing
// restored: the copy is dropped.
#include "config/core/coloursets.h"
#include "config/core/settings.h"
#include "tools/core/commandtable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>
#include <array>
#include <vector>

namespace Zun {

// ---- radio items ↔ settings ----
// Two-item radio groups whose first item means "on" (allow, open, show, use).
inline int choiceFromFlag(bool on)
{
    return on ? 0 : 1;
}
inline bool flagFromChoice(int choice)
{
    return choice == 0;
}
// "タブ幅": items 2, 4, 8.
int tabWidthChoice(int width);
int tabWidthFromChoice(int choice);

// ---- fields ----
// Keyword and extension texts live on one "key=...;" line: a line break becomes one
// space and ";" is dropped, or the value would read back cut short.
QString cleanOptionField(const QString& text);
// The lines a new language-group file starts with.
QStringList newGroupDefinitionLines();

// ---- shortcut keys ----
// The shortcut field after a key press (Qt::Key, modifiers): a bare navigation or
// character key keeps `current`, any other bare key clears it, and with modifiers the
// field becomes the prefix ("Ctrl+", "Shift+", "Alt+" in that order) and the key's
// name; a key without a name leaves the prefix alone ("Ctrl+"), which register refuses.
QString keyFieldText(int key, Qt::KeyboardModifiers modifiers, const QString& current);
// A shortcut as the key list shows it; empty for none.
QString shortcutListText(int shortcut);

enum class KeyCheck { Ok, Empty, NoKey, Duplicate };
struct KeyCheckResult {
    KeyCheck status = KeyCheck::Empty;
    int shortcut = 0;
    // The holder of a duplicate; index -1 when the editor or the window holds the key.
    MenuCategory category = MenuCategory::File;
    int index = -1;
};

// ---- language groups ----
struct OptionGroup {
    QString path;       // the definition file; empty for a group added in this showing
    QString storedName; // the name as loaded
    QString name;
    QString sysKeywords;
    QString userKeywords;
    QString fileExts;
    int colourChoice = 0; // 0 "Default" (the group's own set), 1 … 7 the built-in sets 0 … 6
    ColourRecord colours{};
    QStringList lines; // the definition file's lines as loaded
    QString cfgLine;   // its "[extensionfile]" value as loaded; empty: written anew
};

enum class GroupEdit { None, Added, Renamed, Deleted };

enum class GroupNameCheck {
    Ok,
    Empty,
    TooShort,     // rename: two characters or fewer
    Invalid,      // would not be a plain file name in the group folder
    Duplicate,    // part of the group list's text
    FileExists,   // a file of that name is in the group folder already
    AlreadyEdited // one add, rename or delete per showing
};

struct OptionsInput {
    Settings settings;
    QStringList cfgLines;
    QStringList shortcutLines;
    QStringList userTextLines;
    QList<ExtGroup> groups;
    QList<QStringList> groupLines; // parallel to groups
    QString programDir;            // "[extensionfile]" paths are relative to it
    QString cfgDir;
    QString extDir;
};

struct CommitResult {
    QStringList cfgLines;
    QStringList shortcutLines;
    QStringList userTextLines;
    QStringList problems; // group files that could not be written or moved, one text each
};

class OptionsModel {
public:
    explicit OptionsModel(const OptionsInput& input);

    Settings settings;
    QStringList userTexts; // ten; line breaks as "\r\n", as the user-text file holds them
    std::array<std::vector<int>, kMenuCategoryCount> keys;
    // Keys held outside the command table (the editor's own bindings, fixed keys).
    QList<int> reservedKeys;
    QList<OptionGroup> groups;

    // The colour-set list: the seven built-in sets, then one entry per group.
    QStringList colourSetNames() const;
    // The colour-set number a group is stored with: its built-in set, or for "Default"
    // the position of its name in the colour-set list (999 when it is not there).
    int storedColourSet(int group) const;
    static int choiceFromStoredSet(int colourSet);
    // First group whose extension text contains ext (".cpp"), -1 for none.
    int groupForExtension(const QString& ext) const;
    // The group whose name, after a ".", equals ext (ASCII case folded), -1 for none.
    int groupNamedLikeExtension(const QString& ext) const;

    GroupEdit groupEdit() const { return m_edit; }
    int editedGroup() const { return m_editedGroup; }
    GroupNameCheck checkNewName(const QString& name, int except) const;
    GroupNameCheck addGroup(const QString& name);
    GroupNameCheck renameGroup(int group, const QString& name);
    GroupNameCheck deleteGroup(int group);

    KeyCheckResult checkKey(MenuCategory category, int index, const QString& text) const;
    // Stores the key when the check passes.
    KeyCheckResult registerKey(MenuCategory category, int index, const QString& text);
    void clearKey(MenuCategory category, int index);
    int key(MenuCategory category, int index) const;

    // Another main configuration file into the dialog's settings (the keys the dialog
    // edits; geometry and histories stay). False with a message when it cannot be read;
    // damaged or out-of-range values take the key's default and are listed in *damage.
    bool readConfigFile(const QString& path, QString* error, QList<CfgDamage>* damage);

    // Writes the group files (a renamed group's file is moved first, never over another
    // file) and returns the three configuration files' new lines. Groups whose file could
    // not be written keep their old state and are named in problems.
    CommitResult commit();

    const QString& extDir() const { return m_extDir; }

private:
    QString targetFileName(const OptionGroup& g) const;
    QString cfgValueFor(const OptionGroup& g) const;

    OptionsInput m_in;
    QString m_extDir;
    GroupEdit m_edit = GroupEdit::None;
    int m_editedGroup = -1;
};

} // namespace Zun
