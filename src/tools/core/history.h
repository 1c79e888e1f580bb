#pragma once
// The rule of the output histories (clipboard texts, console commands): newest first, a
// text that is already a line (letter case ignored) is not added again.
#include <QString>
#include <QStringList>

namespace Zun {

// Puts the lines of `text` in front of `lines`; false when nothing was added (an empty
// text, or one equal to a line of the list without regard to case).
bool addToHistory(QStringList& lines, const QString& text);

} // namespace Zun
