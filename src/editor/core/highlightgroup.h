#pragma once
// Which extension group and which scanner settings a file gets, from its name.
#include "config/core/extgroups.h"
#include "editor/core/scanner.h"

#include <QList>
#include <QString>

namespace Zun {

// The fields of a loaded extension group that the choice reads.
struct HighlightGroup {
    QString name;
    QString sysKeywords;  // words separated by single spaces
    QString userKeywords; // words separated by single spaces
    QString fileExts;     // patterns separated by single spaces, e.g. "*.pas *.pp"
    int colorSel = -1;    // colour-set number for files of the group
};

// The loaded group files in the form the choice reads, in the same order.
QList<HighlightGroup> highlightGroupsFrom(const QList<ExtGroup>& groups);

struct HighlightChoice {
    int group = -1;    // index of the matching group, -1 when none matches
    int colorSet = -1; // the group's colour-set number, -1 without a group
    int language = -1; // language code; -1 for extensions without scanner settings
    QString filter;    // the matching group's pattern string
    ScannerConfig config;
};

// `previous` is the scanner's configuration before the choice: without language settings
// the file keeps its string delimiter and line-comment styles, and the word at the caret is
// never changed here.
HighlightChoice chooseHighlight(const QList<HighlightGroup>& groups, QStringView fileName,
                                const ScannerConfig& previous);

} // namespace Zun
