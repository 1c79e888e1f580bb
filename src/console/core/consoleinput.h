#pragma once
// What a console page shows and what it sends. Output goes in at the output end, the place
// where the last output stopped; what the user types after that on the same line is the
// pending command, which stays after all newer output (type-ahead, as in a terminal) and is
// what Enter sends. The document is the only copy of the text: these types judge a line
// the page hands them. Text is UTF-8 and offsets count bytes (the editor's positions).
#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace Zun {

// The interpreter's line breaks (LF, CR LF and a lone CR) as the document's own. A CR that
// ends one piece of output is held back until the next piece shows whether an LF follows:
// a CR LF cut between two reads is one break, not two.
class ConsoleLineBreaks {
public:
    explicit ConsoleLineBreaks(QByteArray documentBreak = "\n");

    QByteArray convert(QByteArrayView output);
    // The end of the output: a CR still held back, as a break.
    QByteArray flush();
    bool holdsBreak() const { return m_heldCr; }

private:
    QByteArray m_break;
    bool m_heldCr = false;
};

// The line of a console page on which the last output stopped, as it is now (without its
// line break), and `snapshot`: that line up to the output end, as the output left it. The
// line is looked at, not copied: it must outlive the object.
class ConsolePromptLine {
public:
    ConsolePromptLine(QByteArrayView line, QByteArrayView snapshot);

    // False when the user changed the line before the output end: then nothing on it counts
    // as typed and new output goes at its end.
    bool intact() const { return m_intact; }
    // Where new output goes in.
    qsizetype outputEnd() const { return m_outputEnd; }
    // What Enter sends: the line after the output end. None when the line is not intact.
    std::optional<QByteArray> command() const;
    // Where a position on the line (the caret, the selection's anchor) belongs after
    // `inserted` bytes of output went in at `outputEnd`: a position in the pending text, its
    // start included, keeps its place in that text; one before the output end stays.
    static qsizetype positionAfterOutput(qsizetype offset, qsizetype outputEnd, qsizetype inserted);

private:
    QByteArrayView m_line;
    qsizetype m_outputEnd = 0;
    bool m_intact = true;
};

} // namespace Zun
