#pragma once
// Display rows for lines too long for the editor component. The component measures and
// walks a whole line on every paint, caret move and key, so a line of megabytes stalls
// the window for seconds. Such lines are shown cut into rows by a break character that
// exists only in the editor: a CR that no LF follows. Files are written without them.
//
// A text can take these breaks only when it has no CR of its own without an LF after it.
// In the editor a CR with no LF after it is then always a display break, whatever moved
// it there: undo, a drag, a replace all that copies text between matches. A text whose
// line breaks are all CRs is shown with LFs instead (the writer puts the document's line
// break back); a text that mixes CRs with LFs keeps its long lines as they are.

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace Zun {

struct SoftBreakLimits {
    // Lines longer than this many bytes are cut into rows...
    qsizetype lineBytes = 8192;
    // ...of at most this many bytes, at a character boundary.
    qsizetype rowBytes = 2048;
};

inline constexpr char SoftBreakChar = '\r';

// True when the text has no CR without an LF after it.
bool canHoldSoftBreaks(QByteArrayView utf8);
// True when it also has a line longer than the limit.
bool wantsSoftBreaks(QByteArrayView utf8, const SoftBreakLimits& limits = {});
// True when a line is longer than the limit, whatever the CRs (a line ends at an LF).
bool hasLongLine(QByteArrayView utf8, const SoftBreakLimits& limits = {});

// The text with every line longer than the limit cut into rows; rows receives the number
// of breaks put in. Only for a text wantsSoftBreaks accepted.
QByteArray insertSoftBreaks(QByteArrayView utf8, const SoftBreakLimits& limits = {},
                            qsizetype* rows = nullptr);

// The text as the editor shows it when it wants rows: long lines cut, and for a text whose
// line breaks are all CRs, each of them an LF. nullopt: the text is shown as it is.
std::optional<QByteArray> shownInRows(QByteArrayView utf8, const SoftBreakLimits& limits = {},
                                      qsizetype* rows = nullptr);
// Whether shownInRows shows a text that wantsSoftBreaks refused with its CRs as LFs: every
// line break is a CR, and a line is too long to show whole.
bool shownInRowsChangesBreaks(QByteArrayView utf8, const SoftBreakLimits& limits = {});

// Whether the byte at pos of an editor text is a display break.
bool isSoftBreakAt(QByteArrayView view, qsizetype pos);

// The text without its display breaks: what the file holds. In place; returns the number
// of breaks taken out.
qsizetype stripSoftBreaks(QByteArray& view);
QByteArray withoutSoftBreaks(QByteArrayView view);

// Positions between the editor's text (with breaks) and the file's text (without).
qsizetype documentPositionOf(QByteArrayView view, qsizetype viewPos);
qsizetype viewPositionOf(QByteArrayView view, qsizetype documentPos);

// The editor position of a place in the file: a 0-based line and a column in characters
// (a tab counts one). Clamped to the end of the line and of the text.
qsizetype viewPositionOfPlace(QByteArrayView view, qsizetype line, qsizetype column);

// Every line break (CR LF, CR, LF) of a text written as lineBreak.
QByteArray withLineBreaks(QByteArrayView utf8, QByteArrayView lineBreak);

} // namespace Zun
