/*
 * Converts between shortcut texts and Qt key combinations using two tables, one of key names and
 * one of modifier prefixes. Reading strips the modifier prefixes in any order and case, then maps
 * the rest to a key. Writing puts the modifiers in table order and uses the key's first table
 * name. A round trip can therefore change a text: "alt+ctrl+return" is written back as
 * "Ctrl+Alt+Enter".
 */
#include "config/core/shortcut.h"

#include <Qt>
#include <array>

namespace Zun {

namespace {

struct KeyName {
    int key;
    const char* name;
};

// Names of keys that are not a single printable character. The first name of a key is
// the one written; the others are accepted when reading.
constexpr std::array kKeyNames{
    KeyName{Qt::Key_Return, "Enter"},   KeyName{Qt::Key_Return, "Return"},
    KeyName{Qt::Key_Backspace, "BkSp"}, KeyName{Qt::Key_Backspace, "Backspace"},
    KeyName{Qt::Key_Tab, "Tab"},        KeyName{Qt::Key_Escape, "Esc"},
    KeyName{Qt::Key_Escape, "Escape"},  KeyName{Qt::Key_Space, "Space"},
    KeyName{Qt::Key_PageUp, "PgUp"},    KeyName{Qt::Key_PageDown, "PgDn"},
    KeyName{Qt::Key_PageDown, "PgDown"}, KeyName{Qt::Key_End, "End"},
    KeyName{Qt::Key_Home, "Home"},      KeyName{Qt::Key_Left, "Left"},
    KeyName{Qt::Key_Up, "Up"},          KeyName{Qt::Key_Right, "Right"},
    KeyName{Qt::Key_Down, "Down"},      KeyName{Qt::Key_Insert, "Ins"},
    KeyName{Qt::Key_Insert, "Insert"},  KeyName{Qt::Key_Delete, "Del"},
    KeyName{Qt::Key_Delete, "Delete"},  KeyName{Qt::Key_Pause, "Pause"},
    KeyName{Qt::Key_Print, "Print"},
};

struct ModName {
    int bit;
    const char* name;
};
constexpr std::array kModNames{ModName{Qt::ShiftModifier, "Shift+"},
                               ModName{Qt::ControlModifier, "Ctrl+"},
                               ModName{Qt::MetaModifier, "Meta+"}, ModName{Qt::AltModifier, "Alt+"}};

// Every modifier bit a text can carry; shortcutToText clears these to get the bare key.
constexpr int kModMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier |
                         Qt::AltModifier;

// The key table is tried first, ignoring case. Then come F1 to F24, then a single printable ASCII
// character, upper-cased so that "a" and "A" give the same key. Anything else gives 0.
int keyFromName(const QString& name)
{
    if (name.isEmpty())
        return 0;
    for (const auto& k : kKeyNames)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return k.key;
    if ((name[0] == QLatin1Char('F') || name[0] == QLatin1Char('f')) && name.size() > 1) {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        // "F0" and "F25" are rejected. Qt's F-key codes run in order, so "F5" gives Key_F1 + 4.
        if (ok && n >= 1 && n <= 24)
            return Qt::Key_F1 + n - 1;
    }
    if (name.size() == 1) {
        const char16_t c = name[0].toUpper().unicode();
        // Space (0x20) is left out here because it has its own name. Qt codes printable ASCII keys
        // by their upper-case character, so "a" yields Qt::Key_A.
        if (c > 0x20 && c < 0x7F)
            return c;
    }
    return 0;
}

} // namespace

int shortcutFromText(const QString& text)
{
    QString rest = text.trimmed();
    int mods = 0;
    bool found = true;
    // Repeats while any prefix matched. For "ctrl+shift+x", the first pass strips Ctrl and the
    // second strips Shift.
    while (found) {
        found = false;
        for (const auto& m : kModNames) {
            const QLatin1String prefix(m.name);
            // "Ctrl++" is Ctrl with the plus key: only strip a prefix that leaves a key.
            if (rest.size() > prefix.size() && rest.startsWith(prefix, Qt::CaseInsensitive)) {
                mods |= m.bit;
                rest = rest.mid(prefix.size());
                found = true;
            }
        }
    }
    const int key = keyFromName(rest);
    // An unknown key yields 0 even when modifiers were read, so "Ctrl+Foo" is no shortcut.
    return key == 0 ? 0 : (key | mods);
}

QString shortcutToText(int shortcut)
{
    const int key = shortcut & ~kModMask;
    if (shortcut == 0 || key == 0)
        return QStringLiteral("Unknown");
    QString name;
    for (const auto& k : kKeyNames)
        if (k.key == key) {
            name = QLatin1String(k.name);
            break;
        }
    // Keys without a table name: F-keys by number (Key_F1 + 11 gives "F12"), then printable ASCII
    // as the character itself.
    if (name.isEmpty() && key >= Qt::Key_F1 && key <= Qt::Key_F24)
        name = QLatin1Char('F') + QString::number(key - Qt::Key_F1 + 1);
    if (name.isEmpty() && key > 0x20 && key < 0x7F)
        name = QChar(char16_t(key));
    if (name.isEmpty())
        return QStringLiteral("Unknown");
    QString out;
    for (const auto& m : kModNames)
        if (shortcut & m.bit)
            out += QLatin1String(m.name);
    return out + name;
}

} // namespace Zun
