#pragma once
// File-type filters of the open and save dialogs, and the recent-file lists.
#include <QString>
#include <QStringList>

namespace Zun {

// Patterns per filter, index i = filter number i + 1 of the dialogs.
const QStringList& fileTypePatterns();
// The dialogs' filter strings, with their descriptions, in the same order.
QStringList dialogFilters(bool saveDialog);

// Open dialog: the first filter from index 1 one of whose patterns, without "*", equals
// ".ext" (letter case ignored); 0 ("*.*") when none does.
int openFilterForExtension(const QString& extension);
// Save dialog: the first filter from index 0 whose pattern text contains ".ext".
int saveFilterForExtension(const QString& extension);
// A name typed without extension gets the first extension of the chosen filter; "*.*"
// adds nothing. A name with an extension is kept as typed.
QString completeExtension(const QString& fileName, int filterIndex);

inline constexpr int kRecentMax = 10;
// Puts path first; an entry equal to it (letter case ignored) goes; at most ten remain.
void addRecent(QStringList& list, const QString& path);

} // namespace Zun
