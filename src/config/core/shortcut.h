#pragma once
// Shortcut texts as stored in the settings files: modifiers in the order "Shift+",
// "Ctrl+", "Meta+", "Alt+", then the key name ("Shift+Ctrl+A", "Alt+Up", "Ctrl+Enter").
// A shortcut is held as a Qt key combination (Qt::Key | Qt::KeyboardModifier bits) so
// that the core needs no GUI module; 0 means no shortcut and is written "Unknown".
#include <QString>

namespace Zun {

int shortcutFromText(const QString& text);
QString shortcutToText(int shortcut);

} // namespace Zun
