#include "hex/core/textbytemap.h"

#include "documents/core/encoding.h"

namespace Zun {

namespace {

qint64 encodedLength(const QByteArray& utf8Text, QStringView encoding, QStringView lineEnding)
{
    // Unmappable characters count as the "?" a lossy save would write.
    return encodeText(utf8Text, lineEnding, encoding, UnmappablePolicy::Replace).bytes.size();
}

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The character start at or before `pos`, never between the CR and LF of one break.
qint64 snapBack(const QByteArray& text, qint64 pos)
{
    while (pos > 0 && pos < text.size() && isContinuation(text[pos]))
        --pos;
    if (pos > 0 && pos < text.size() && text[pos] == '\n' && text[pos - 1] == '\r')
        --pos;
    return pos;
}

} // namespace

qint64 fileOffsetOfText(const QByteArray& utf8Text, qint64 utf8Offset, QStringView encoding,
                        QStringView lineEnding)
{
    const qint64 at = snapBack(utf8Text, std::clamp<qint64>(utf8Offset, 0, utf8Text.size()));
    return encodedLength(utf8Text.left(at), encoding, lineEnding);
}

qint64 textOffsetOfFileByte(const QByteArray& utf8Text, qint64 offset, QStringView encoding,
                            QStringView lineEnding)
{
    // The largest character start whose encoded prefix ends at or before `offset`: the
    // encoded length grows with the prefix, so a binary search finds it.
    auto f = [&](qint64 pos) { return fileOffsetOfText(utf8Text, pos, encoding, lineEnding); };
    if (offset <= f(0))
        return 0;
    if (f(utf8Text.size()) <= offset)
        return utf8Text.size();
    qint64 lo = 0;               // f(lo) <= offset
    qint64 hi = utf8Text.size(); // f(hi) > offset
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        qint64 m = snapBack(utf8Text, mid);
        if (m <= lo) {
            // No character starts in (lo, mid]: try the first one after mid.
            m = mid;
            while (m < hi && (isContinuation(utf8Text[m]) ||
                              (utf8Text[m] == '\n' && utf8Text[m - 1] == '\r')))
                ++m;
            if (m >= hi)
                break;
        }
        if (f(m) <= offset)
            lo = m;
        else
            hi = m;
    }
    return lo;
}

} // namespace Zun
