#pragma once
// The text logic of the editing commands that change whole rows or the whole text of an
// editor: converting tabs and spaces, duplicating rows and moving a line. The editor
// widget reads its text and caret, asks here what to do, and applies it as one undo step.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace Zun {

// The editor's whole text after converting tabs to `width` spaces (or runs of `width`
// spaces to tabs); nullopt when the conversion changes nothing. Columns are the file's:
// with `displayRows` the editor's display breaks (see softbreaks.h) are taken out first,
// and the converted text is cut into rows again where its lines still need that.
std::optional<QByteArray> tabSpaceConverted(QByteArrayView editorText, bool displayRows,
                                            bool toSpaces, int width);

// Rows as whole rows: unchanged when they end in a line break, else with `eol` added
// (an empty row is `eol` alone).
// Duplicating rows inserts this above them; moving a line puts it on the clipboard.
struct WholeRows {
    QString text;
    int rows = 0; // how many rows the text fills: the count of eol's last character
};
WholeRows wholeRows(QStringView rows, QStringView eol);

// The 0-based row a line moves to, one up or down; nullopt at the first row going up and
// at the last row of text going down. The empty row after a final line break is no row
// of text: `lastRowEmpty` says the editor's last row is such an empty one.
std::optional<int> lineMoveTarget(int line, int lineCount, bool lastRowEmpty, bool up);

} // namespace Zun
