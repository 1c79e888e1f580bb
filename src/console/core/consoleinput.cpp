/*
 * ConsoleLineBreaks carries one piece of state between convert calls, a CR that ended the last
 * piece, and flush releases it at the end of output. ConsolePromptLine compares the line with its
 * snapshot once, when it is built.
 */
#include "console/core/consoleinput.h"

namespace Zun {

ConsoleLineBreaks::ConsoleLineBreaks(QByteArray documentBreak) : m_break(std::move(documentBreak))
{
}

QByteArray ConsoleLineBreaks::convert(QByteArrayView output)
{
    QByteArray out;
    // Reserves room for the text plus a sixteenth, so that breaks wider than the source byte
    // rarely force a reallocation.
    out.reserve(output.size() + (output.size() >> 4) + 2);
    qsizetype i = 0;
    // A held CR becomes one break now, and an LF opening this piece belongs to it: "a\r" then
    // "\nb" gives "a", then break plus "b". An empty piece keeps the CR held.
    if (m_heldCr) {
        m_heldCr = false;
        if (output.isEmpty()) {
            m_heldCr = true;
            return out;
        }
        out += m_break;
        if (output.front() == '\n')
            i = 1;
    }
    const qsizetype n = output.size();
    while (i < n) {
        const char c = output[i];
        if (c == '\n') {
            out += m_break;
        } else if (c == '\r') {
            if (i + 1 == n) {
                m_heldCr = true;
                break;
            }
            out += m_break;
            if (output[i + 1] == '\n')
                ++i;
        } else {
            // Runs without a break are copied whole: output is mostly long runs.
            qsizetype end = i + 1;
            while (end < n && output[end] != '\n' && output[end] != '\r')
                ++end;
            out.append(output.data() + i, end - i);
            i = end;
            continue;
        }
        ++i;
    }
    return out;
}

QByteArray ConsoleLineBreaks::flush()
{
    if (!m_heldCr)
        return {};
    m_heldCr = false;
    return m_break;
}

ConsolePromptLine::ConsolePromptLine(QByteArrayView line, QByteArrayView snapshot)
    : m_line(line), m_intact(line.startsWith(snapshot))
{
    m_outputEnd = m_intact ? snapshot.size() : line.size();
}

std::optional<QByteArray> ConsolePromptLine::command() const
{
    if (!m_intact)
        return std::nullopt;
    return m_line.sliced(m_outputEnd).toByteArray();
}

qsizetype ConsolePromptLine::positionAfterOutput(qsizetype offset, qsizetype outputEnd,
                                                 qsizetype inserted)
{
    return offset >= outputEnd ? offset + inserted : offset;
}

} // namespace Zun
