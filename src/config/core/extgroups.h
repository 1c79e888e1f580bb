#pragma once
// The records of the language-group files (".zkw") as the main window keeps them.
#include <QString>
#include <QStringList>
#include <array>

namespace Zun {

inline constexpr int kColourCount = 20;
// Colour keys in record order, as used in the group files' "[color]" section.
extern const std::array<const char*, kColourCount> kColourKeys;

struct ExtGroup {
    QString path;
    QString name;        // display name; the file's base name when the file gives none
    QString sysKeywords; // single-space separated
    QString userKeywords;
    QString fileExts;    // file patterns, e.g. "*.pas *.pp"
    int colorSel = 10;   // colour-set number; a missing value reads as 10
    std::array<int, kColourCount> colours{};
};

ExtGroup loadExtGroup(const QString& path, const QStringList& lines);

} // namespace Zun
