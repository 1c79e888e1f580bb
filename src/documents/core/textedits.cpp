#include "documents/core/textedits.h"

#include <cstring>
#include <limits>

namespace Zun {

namespace {

// Bytes of the UTF-8 form: a surrogate pair is 2 + 2.
qsizetype utf8Length(QStringView s)
{
    qsizetype n = 0;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        n += u < 0x80 ? 1 : (u < 0x800 || QChar::isSurrogate(u)) ? 2 : 3;
    }
    return n;
}

// Editor positions of ascending file positions, in one pass over the view's CRs: each
// search for the next one starts where the last one ended.
class ViewPositions {
public:
    ViewPositions(QByteArrayView view, bool rows) : m_view(view), m_rows(rows) {}

    // After every display break before file byte `pos`, on one that stands at it.
    qsizetype of(qsizetype pos)
    {
        if (!m_rows)
            return pos;
        while (nextCr() - m_skipped < pos) {
            m_skipped += isSoftBreakAt(m_view, m_cr);
            m_scan = m_cr + 1;
            m_cr = -1;
        }
        return qMin(pos + m_skipped, m_view.size());
    }

private:
    qsizetype nextCr()
    {
        if (m_cr < 0) {
            const char* begin = m_view.data();
            const auto* cr = static_cast<const char*>(
                std::memchr(begin + m_scan, SoftBreakChar, size_t(m_view.size() - m_scan)));
            m_cr = cr ? cr - begin : kNone;
        }
        return m_cr;
    }

    static constexpr qsizetype kNone = std::numeric_limits<qsizetype>::max() / 2;
    QByteArrayView m_view;
    bool m_rows;
    qsizetype m_scan = 0;    // where the search for the next CR starts
    qsizetype m_cr = -1;     // the next CR, once looked for; past the end when none is left
    qsizetype m_skipped = 0; // display breaks before m_scan
};

} // namespace

QList<ByteEdit> viewEditsOf(QByteArrayView view, bool rows, QStringView text,
                            const QList<TextEdit>& edits, const SoftBreakLimits& limits)
{
    QList<ByteEdit> out;
    out.reserve(edits.size());
    ViewPositions positions(view, rows);
    qsizetype index = 0, byte = 0;
    // Replacements are mostly one text shared by every edit: converted once.
    QString lastText;
    QByteArray lastBytes;
    for (const TextEdit& e : edits) {
        byte += utf8Length(text.mid(index, e.start - index));
        const qsizetype byteEnd = byte + utf8Length(text.mid(e.start, e.length));
        index = e.start + e.length;
        qsizetype start = positions.of(byte);
        if (rows && isSoftBreakAt(view, start))
            ++start;
        const qsizetype end = qMax(start, positions.of(byteEnd));
        byte = byteEnd;
        if (e.text.constData() != lastText.constData() || e.text.size() != lastText.size()) {
            lastText = e.text;
            lastBytes = e.text.toUtf8();
            if (rows && wantsSoftBreaks(lastBytes, limits))
                lastBytes = insertSoftBreaks(lastBytes, limits);
        }
        out.append({start, end - start, lastBytes});
    }
    return out;
}

QList<ByteEdit> joinedEdits(QByteArrayView view, const QList<ByteEdit>& edits,
                            const QList<qsizetype>& kept)
{
    QList<ByteEdit> out;
    auto k = kept.cbegin();
    for (qsizetype first = 0, last = 0; first < edits.size(); first = ++last) {
        // The run edits[first..last] becomes one edit; its text is built at its full size.
        qsizetype bytes = edits[first].text.size();
        for (; last + 1 < edits.size(); ++last) {
            const qsizetype end = edits[last].start + edits[last].length;
            while (k != kept.cend() && *k <= end)
                ++k;
            if (k != kept.cend() && *k <= edits[last + 1].start)
                break;
            bytes += edits[last + 1].start - end + edits[last + 1].text.size();
        }
        if (first == last) {
            out.append(edits[first]);
            continue;
        }
        ByteEdit joined{edits[first].start,
                        edits[last].start + edits[last].length - edits[first].start, QByteArray()};
        joined.text.reserve(bytes);
        for (qsizetype i = first; i <= last; ++i) {
            if (i > first) {
                const qsizetype end = edits[i - 1].start + edits[i - 1].length;
                joined.text += view.sliced(end, edits[i].start - end);
            }
            joined.text += edits[i].text;
        }
        out.append(std::move(joined));
    }
    return out;
}

} // namespace Zun
