#pragma once
// Line-oriented editing commands as pure functions on text: the editor hands in the
// selected rows (or the whole text) and replaces them with the result in one undo step.
// Line breaks inside the text may be CR LF, LF or CR; what a function adds uses `eol`,
// the document's own line break, so that a command never mixes line endings into a file.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <QUrl>

#include <optional>

namespace Zun {

// ---- languages and comments -------------------------------------------------------

// The language code of the comment commands and block jumps, from the file's extension
// (text after its last "."), without regard to case: 0 Pascal, 1 C family, 2 Visual
// Basic, 3 Java, 4 PHP, 5 "pi", 6 HTML, 7 XML, 8 assembler, 9 SQL, 10 CSS, -1 other.
int editLanguageCode(QStringView fileName);

struct CommentTokens {
    QString lineSet;     // inserted by "set line comment"; empty: none
    QString lineRemove;  // removed by "remove line comment"
    QString blockOpen;   // inserted, with its space ("/* ")
    QString blockClose;  // inserted, with its space (" */")
    QString blockOpenRemove;  // searched when removing ("/*")
    QString blockCloseRemove; // searched when removing ("*/")
};
CommentTokens commentTokens(int languageCode);

// Where `token` starts in `row` when it is the first thing on the row after spaces and
// tabs; -1 otherwise. Removing a line comment takes out only such a token: one after
// code ("int c; // keep") belongs to a comment the user wrote and stays.
qsizetype leadingLineComment(QStringView row, QStringView token);

// ---- whole text -------------------------------------------------------------------

// Every tab becomes `width` spaces.
QString tabsToSpaces(QStringView text, int width);
// Every run of exactly `width` spaces, taken left to right without overlap, becomes a tab.
QString spacesToTabs(QStringView text, int width);

// ---- rows -------------------------------------------------------------------------

// The rows of text sorted without regard to case (ties in their original order),
// ascending or descending. Only the rows move: every line break stays where it was, so
// the text keeps its number of lines and its own mix of CR LF, LF and CR. An empty piece
// before the first break or after the last is the edge of a row that the selection only
// touches (it starts at a row's end, or ends at column 1 of the next row) and stays put.
QString sortedLines(QStringView text, bool descending);

// `s` in front of every line of text.
QString insertAtLineStarts(QStringView text, QStringView s);
// Trailing characters below 33 at the end of text go, then `s` after every line of text.
QString insertAtLineEnds(QStringView text, QStringView s);
// `s` in front of text and after every line break inside it.
QString insertAtColumn(QStringView text, QStringView s);

// ---- date and time ----------------------------------------------------------------

// "yyyy/MM/dd", and unless `withWeekday` is off, a space and the weekday: "(Sun)" …
// when `japanese` is off, "(日)" … when it is on.
QString dateText(const QDate& date, bool withWeekday, bool japanese);
// "hh:mm".
QString timeText(const QTime& time);

// ---- jumps ------------------------------------------------------------------------

// A line number or address typed by the user: decimal digits only (blanks around them
// allowed), no overflow. nullopt for anything else.
std::optional<qint64> jumpNumber(QStringView text);

// ---- opening the selection --------------------------------------------------------

// The first http:// or https:// address in the text when it parses as such a URL with
// a host; an empty URL otherwise. Nothing else is ever handed to the system to open.
QUrl webAddressIn(QStringView text);

} // namespace Zun
