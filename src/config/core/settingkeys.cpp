/*
 * Defines the single table of main-configuration keys through small constexpr builders and looks
 * entries up by the Settings member they load into. Each builder fixes the SettingType and sets
 * one member pointer, so loaders and writers can dispatch on the type alone. Lookups scan the
 * table linearly and stop the program when a member has no entry. The table order is both the
 * default file's order and the order of damage reports.
 */
#include "config/core/settingkeys.h"

#include <QtGlobal>

namespace Zun {

namespace {

// Who writes a key back: the options dialog on OK, or the window's run state at every
// save (or nobody: "[want tab]" is only in the default file).
constexpr bool kDialog = true;
constexpr bool kWindow = false;

// Fills only the flag member; defaultValue is 0 or 1 and serves as the written default and as the
// fallback when the key is missing.
constexpr SettingKey flag(const char* section, const char* key, int def, bool Settings::*field,
                          bool dialog)
{
    return {.section = section,
            .key = key,
            .type = SettingType::Flag,
            .defaultValue = def,
            .flag = field,
            .dialog = dialog};
}
// Range checks apply only to dialog-edited keys; kWindow numbers are kept as read.
constexpr SettingKey number(const char* section, const char* key, int def, int Settings::*field,
                            SettingRange range, bool dialog)
{
    return {.section = section,
            .key = key,
            .type = SettingType::Number,
            .defaultValue = def,
            .range = range,
            .number = field,
            .dialog = dialog};
}
// A colour shares the int member pointer with Number, so settingKey(int Settings::*) also finds
// colour entries; a colour is always dialog-edited.
constexpr SettingKey colour(const char* section, const char* key, int def, int Settings::*field)
{
    return {.section = section,
            .key = key,
            .type = SettingType::Colour,
            .defaultValue = def,
            .number = field,
            .dialog = kDialog};
}
// Every font section uses the key "name=" and writes kDefaultFontName into the default file.
constexpr SettingKey font(const char* section, QString Settings::*field)
{
    return {.section = section,
            .key = "name=",
            .type = SettingType::Text,
            .defaultText = kDefaultFontName,
            .text = field,
            .dialog = kDialog};
}
// Has no default, and dialog stays false: defaultMainConfigLines writes ten empty entries and
// writeDialogSettings skips it.
constexpr SettingKey list(const char* section, QStringList Settings::*field)
{
    return {.section = section, .key = "file", .type = SettingType::List, .list = field};
}
constexpr SettingKey writtenOnly(SettingKey k)
{
    // loadSettings skips the key, but it still appears in the default file and can be written
    // back.
    k.read = false;
    return k;
}

// low 0 > high -1, so limited() is false and any value passes.
constexpr SettingRange kAny{};
constexpr SettingRange kFontSizes{6, 24};
// A 4 read from the file is kept by loadSettings and reset to the key's default by
// validateDialogSettings.
constexpr SettingRange kTabSides{0, 3}; // top, bottom, left, right
constexpr SettingRange kTwo{0, 1};

// The order is the default file's: the loader reads in it too, so that damaged values
// are reported from the top of the file down.
// clang-format off
constexpr SettingKey kKeys[] = {
    flag("boot", "duplicate=", 0, &Settings::duplicateAllowed, kDialog),
    // A negative index loads as 0; -1 is written while no page is open.
    number("lastpage", "index=", 0, &Settings::lastPageIndex, kAny, kWindow),
    font("edit font", &Settings::editFontName),
    number("edit font", "size=", 9, &Settings::editFontSize, kFontSizes, kDialog),
    font("search font", &Settings::searchFontName),
    number("search font", "size=", 11, &Settings::searchFontSize, kFontSizes, kDialog),
    font("clipboard font", &Settings::clipFontName),
    number("clipboard font", "size=", 11, &Settings::clipFontSize, kFontSizes, kDialog),
    font("project font", &Settings::projectFontName),
    number("project font", "size=", 9, &Settings::projectFontSize, kFontSizes, kDialog),
    number("cursol trace", "num=", 0, &Settings::cursorTraceMax, {0, 5000}, kDialog),
    writtenOnly(flag("want tab", "use=", 1, nullptr, kWindow)),
    flag("use tab", "use=", 1, &Settings::useTab, kDialog),
    number("tab width", "width=", 2, &Settings::tabWidth, {2, 8, {2, 4, 8}}, kDialog),
    flag("special char", "cr=", 0, &Settings::showLineEnd, kDialog),
    flag("special char", "tab=", 1, &Settings::showTab, kDialog),
    flag("special char", "hspace=", 0, &Settings::showSpace, kDialog),
    flag("indent type", "auto=", 1, &Settings::autoIndent, kDialog),
    flag("indent type", "smart=", 0, &Settings::smartTab, kDialog),
    flag("caret", "eol=", 1, &Settings::caretPastEol, kDialog),
    flag("caret", "home=", 1, &Settings::smartHome, kDialog),
    flag("caret", "end=", 1, &Settings::smartEnd, kDialog),
    number("tab layout", "edit=", 0, &Settings::editTabPos, kTabSides, kDialog),
    number("tab layout", "output=", 1, &Settings::outputTabPos, kTabSides, kDialog),
    number("tab layout", "project=", 0, &Settings::projectTabPos, kTabSides, kDialog),
    number("window layout", "output=", 1, &Settings::outputLayout, kTwo, kDialog),
    number("window layout", "project=", 1, &Settings::projectLayout, kTwo, kDialog),
    flag("ruler", "use=", 0, &Settings::rulerVisible, kDialog),
    // Outside its range the margin loads as 1 (column 80) without a word.
    number("rightmergine", "num=", 1, &Settings::rightMarginIndex, {0, 2}, kDialog),
    number("wordcand", "sel=", 0, &Settings::wordCandSource, {0, 3}, kDialog),
    number("applyweek", "use=", 1, &Settings::weekdayMode, kTwo, kDialog),
    number("applyweek", "lang=", 0, &Settings::weekdayLang, kTwo, kDialog),
    number("form dim", "height=", 600, &Settings::formHeight, kAny, kWindow),
    number("form dim", "width=", 800, &Settings::formWidth, kAny, kWindow),
    number("form dim", "top=", 0, &Settings::formTop, kAny, kWindow),
    number("form dim", "left=", 0, &Settings::formLeft, kAny, kWindow),
    number("edit dim", "width=", 800, &Settings::editPaneWidth, kAny, kWindow),
    number("project dim", "width=", 100, &Settings::projectPaneWidth, kAny, kWindow),
    flag("project dim", "show=", 0, &Settings::projectPaneShown, kWindow),
    number("output dim", "height=", 100, &Settings::outputPaneHeight, kAny, kWindow),
    // The output area always starts hidden.
    writtenOnly(flag("output dim", "show=", 0, &Settings::outputPaneShown, kWindow)),
    flag("wincolor", "project=", 1, &Settings::prjColorsOwn, kDialog),
    colour("wincolor", "prj_backgrnd=", 0, &Settings::prjBackColor),
    colour("wincolor", "prj_text_gen=", 16777215, &Settings::prjTextColor),
    colour("wincolor", "prj_tree_line=", 16777215, &Settings::prjLineColor),
    flag("wincolor", "output=", 1, &Settings::outColorsOwn, kDialog),
    colour("wincolor", "out_backgrnd=", 0, &Settings::outBackColor),
    colour("wincolor", "out_text_gen=", 16777215, &Settings::outTextColor),
    number("wincolor", "bookmark=", 0, &Settings::bookmarkImageSet, {0, 8}, kDialog),
    {.section = "extensionfile", .key = "", .type = SettingType::Paths,
     .defaultText = "..\\ext\\c.zkw;..\\ext\\pascal.zkw;..\\ext\\java.zkw;..\\ext\\vb.zkw;"
                    "..\\ext\\html.zkw;..\\ext\\sql.zkw;..\\ext\\php.zkw;"},
    list("file history", &Settings::fileHistory),
    list("project history", &Settings::projectHistory),
    flag("lastfile", "open=", 0, &Settings::reopenFiles, kDialog),
    list("lastfile", &Settings::lastFiles),
    flag("lastproject", "open=", 0, &Settings::reopenProject, kDialog),
    list("lastproject", &Settings::lastProjects),
};
// clang-format on

template <typename Field, typename Member>
const SettingKey& find(Field field, Member SettingKey::*member)
{
    // Compares the chosen member of each entry with the wanted value and returns the first match,
    // so a later entry naming the same field is never found.
    for (const SettingKey& k : kKeys)
        if (k.*member == field)
            return k;
    // qFatal ends the program, so a field absent from kKeys fails on its first lookup instead of
    // yielding a dummy entry.
    qFatal("settingKey: no key in the table");
}

} // namespace

QString SettingKey::listKey(int n) const
{
    // Prefix, index and '=': key "file" with n = 3 gives "file3=".
    return QLatin1String(key) + QString::number(n) + QLatin1Char('=');
}

std::span<const SettingKey> settingKeys()
{
    // Views the static table, so the span stays valid for the program's lifetime.
    return kKeys;
}

const SettingKey& settingKey(bool Settings::*field)
{
    return find(field, &SettingKey::flag);
}
const SettingKey& settingKey(int Settings::*field)
{
    // Searches the number member, which both Number and Colour entries set.
    return find(field, &SettingKey::number);
}
const SettingKey& settingKey(QString Settings::*field)
{
    return find(field, &SettingKey::text);
}
const SettingKey& settingKey(QStringList Settings::*field)
{
    return find(field, &SettingKey::list);
}

const SettingKey& extensionFilesKey()
{
    // Found by type, since the "[extensionfile]" entry is the only Paths entry and has no Settings
    // member.
    return find(SettingType::Paths, &SettingKey::type);
}

} // namespace Zun
