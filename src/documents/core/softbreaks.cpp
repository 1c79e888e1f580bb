/*
 * Cuts long lines of UTF-8 text into display rows by inserting a CR that no LF follows, and undoes
 * that for saving and for positions. canHoldSoftBreaks and hasLongLine decide whether a text
 * qualifies, and shownInRows picks one of three outcomes: cut the text as it is, turn an all-CR
 * text into LFs and cut that, or leave it alone. isSoftBreakAt, stripSoftBreaks and the position
 * functions all use the same test, so a CR right before an LF is always text. Each position
 * conversion scans the view from its start, so its cost grows with the position.
 */
#include "documents/core/softbreaks.h"

#include <cstring>

namespace Zun {

namespace {

// An empty view has no data pointer, and memchr must not be given a null one even for
// zero bytes.
const char* findByte(const char* from, const char* end, char c)
{
    if (from == end)
        return nullptr;
    return static_cast<const char*>(std::memchr(from, c, size_t(end - from)));
}

// The last c in [from, from + n), or nullptr.
const char* findLastByte(const char* from, qsizetype n, char c)
{
#ifdef __GLIBC__
    return static_cast<const char*>(memrchr(from, c, size_t(n)));
#else
    for (const char* p = from + n; p > from;)
        if (*--p == c)
            return p;
    return nullptr;
#endif
}

bool isContinuationByte(char c)
{
    // Continuation bytes look like 10xxxxxx; for example 0xA9 & 0xC0 is 0x80.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where a row of [start, limit) ends: after a space or punctuation near the limit, so that
// words stay whole and a search for one still finds it; else at the last character
// boundary.
const char* rowEnd(const char* start, const char* limit)
{
    constexpr qsizetype kLookBack = 128;
    // Only the last 128 bytes before the limit are searched. With rowBytes 2048, a row cut at a
    // space or punctuation mark still holds at least 1921 bytes.
    for (const char* p = limit; p > start && limit - p < kLookBack; --p) {
        const auto c = static_cast<unsigned char>(p[-1]);
        // c > ' ' also keeps NUL away from strchr, which would otherwise match the string's
        // terminator.
        if (c < 0x80 && c > ' ' && std::strchr(",;:)]}>|&=+-*/", char(c)))
            return p;
        if (c == ' ' || c == '\t')
            return p;
    }
    // The byte at limit exists because the caller cuts only while more than rowBytes remain.
    // Stepping back over continuation bytes puts the cut before a lead byte.
    const char* p = limit;
    while (p > start && isContinuationByte(*p))
        --p;
    // Continuation bytes all the way back to start: cut at limit anyway so that the loop moves
    // forward.
    return p > start ? p : limit;
}

// The end of a line's text: before its CR LF or LF, or the end of the text.
const char* lineTextEnd(const char* line, const char* lf, const char* end)
{
    if (!lf)
        return end;
    // The CR of a CR LF is not part of the line's length.
    return lf > line && lf[-1] == '\r' ? lf - 1 : lf;
}

} // namespace

bool canHoldSoftBreaks(QByteArrayView utf8)
{
    const char* const begin = utf8.data();
    const char* const end = begin + utf8.size();
    // A CR at the very end of the text has no LF after it, so it refuses the text too.
    for (const char* cr = begin; (cr = findByte(cr, end, '\r')); ++cr)
        if (cr + 1 == end || cr[1] != '\n')
            return false;
    return true;
}

bool wantsSoftBreaks(QByteArrayView utf8, const SoftBreakLimits& limits)
{
    return canHoldSoftBreaks(utf8) && hasLongLine(utf8, limits);
}

bool hasLongLine(QByteArrayView utf8, const SoftBreakLimits& limits)
{
    const char* const begin = utf8.data();
    const char* const end = begin + utf8.size();
    // A line that ends by the last LF in these lineBytes + 1 bytes has at most lineBytes of text.
    // With 8192, an LF at offset 8192 ends a line of exactly 8192 bytes.
    const qsizetype window = limits.lineBytes + 1;
    for (const char* line = begin; line < end;) {
        // Every line that ends by the last LF within a limit's reach of a line start is
        // short: one look from the back per window, not one per line, since a whole file
        // is asked on every load.
        if (end - line > window) {
            if (const char* last = findLastByte(line, window, '\n')) {
                line = last + 1;
                continue;
            }
        }
        const char* lf = findByte(line, end, '\n');
        // No LF in the window, or less than a window left: measure this line directly.
        if (lineTextEnd(line, lf, end) - line > limits.lineBytes)
            return true;
        line = lf ? lf + 1 : end;
    }
    return false;
}

QByteArray insertSoftBreaks(QByteArrayView utf8, const SoftBreakLimits& limits, qsizetype* rows)
{
    QByteArray out;
    // Allows roughly one break per rowBytes / 2 bytes; qMax keeps a rowBytes below 2 from dividing
    // by zero.
    out.reserve(utf8.size() + utf8.size() / qMax<qsizetype>(1, limits.rowBytes / 2) + 16);
    qsizetype breaks = 0;
    const char* const begin = utf8.data();
    const char* const end = begin + utf8.size();
    for (const char* line = begin; line < end;) {
        const char* lf = findByte(line, end, '\n');
        const char* next = lf ? lf + 1 : end;
        const char* textEnd = lineTextEnd(line, lf, end);
        if (textEnd - line > limits.lineBytes) {
            const char* row = line;
            // A 10000-byte line without spaces is cut at 2048, 4096, 6144 and 8192, which makes 4
            // breaks. The last 1808 bytes go out with the line end.
            while (textEnd - row > limits.rowBytes) {
                const char* cut = rowEnd(row, row + limits.rowBytes);
                out.append(row, cut - row);
                out.append(SoftBreakChar);
                ++breaks;
                row = cut;
            }
            out.append(row, next - row);
        } else {
            out.append(line, next - line);
        }
        line = next;
    }
    if (rows)
        *rows = breaks;
    return out;
}

namespace {
// The text with each CR an LF when every line break in it is a CR; nullopt otherwise.
std::optional<QByteArray> crsAsLfs(QByteArrayView utf8)
{
    const char* const begin = utf8.data();
    const char* const end = begin + utf8.size();
    // Needs at least one CR and no LF at all.
    if (!findByte(begin, end, '\r') || findByte(begin, end, '\n'))
        return std::nullopt;
    QByteArray lf = utf8.toByteArray();
    lf.replace('\r', '\n');
    return lf;
}
} // namespace

std::optional<QByteArray> shownInRows(QByteArrayView utf8, const SoftBreakLimits& limits,
                                      qsizetype* rows)
{
    if (rows)
        *rows = 0;
    // Tried on the text as it is first. A lone CR or the lack of a long line sends it to the
    // all-CR case.
    if (wantsSoftBreaks(utf8, limits))
        return insertSoftBreaks(utf8, limits, rows);
    const std::optional<QByteArray> lf = crsAsLfs(utf8);
    if (!lf || !wantsSoftBreaks(*lf, limits))
        return std::nullopt;
    return insertSoftBreaks(*lf, limits, rows);
}

bool shownInRowsChangesBreaks(QByteArrayView utf8, const SoftBreakLimits& limits)
{
    const std::optional<QByteArray> lf = crsAsLfs(utf8);
    return lf && wantsSoftBreaks(*lf, limits);
}

bool isSoftBreakAt(QByteArrayView view, qsizetype pos)
{
    // A CR that is the last byte of the view counts as a break.
    return pos >= 0 && pos < view.size() && view[pos] == SoftBreakChar &&
           (pos + 1 == view.size() || view[pos + 1] != '\n');
}

qsizetype stripSoftBreaks(QByteArray& view)
{
    const qsizetype size = view.size();
    const char* src = view.constData();
    // A text without any CR is returned untouched, before data() is ever called.
    const char* first = findByte(src, src + size, SoftBreakChar);
    if (!first)
        return 0;
    char* data = view.data();
    qsizetype write = first - src;
    qsizetype removed = 0;
    // write never passes read, so data[read + 1] is still the original byte when it is tested.
    for (qsizetype read = write; read < size; ++read) {
        const char c = data[read];
        if (c == SoftBreakChar && (read + 1 == size || data[read + 1] != '\n')) {
            ++removed;
            continue;
        }
        data[write++] = c;
    }
    view.truncate(write);
    return removed;
}

QByteArray withoutSoftBreaks(QByteArrayView view)
{
    QByteArray text = view.toByteArray();
    stripSoftBreaks(text);
    return text;
}

qsizetype documentPositionOf(QByteArrayView view, qsizetype viewPos)
{
    viewPos = qBound<qsizetype>(0, viewPos, view.size());
    qsizetype breaks = 0;
    const char* const begin = view.data();
    const char* const end = begin + viewPos;
    // Only breaks before viewPos count. For "ab\rcd", viewPos 4 gives 3.
    for (const char* cr = begin; (cr = findByte(cr, end, SoftBreakChar)); ++cr)
        breaks += isSoftBreakAt(view, cr - begin);
    return viewPos - breaks;
}

qsizetype viewPositionOf(QByteArrayView view, qsizetype documentPos)
{
    const char* const begin = view.data();
    const char* const end = begin + view.size();
    qsizetype skipped = 0;
    for (const char* cr = begin; (cr = findByte(cr, end, SoftBreakChar)); ++cr) {
        const qsizetype at = cr - begin;
        // at - skipped is this CR's document position. For "ab\rcd", documentPos 3 gives 4, while
        // documentPos 2 stops before the break and gives 2.
        if (at - skipped >= documentPos)
            break;
        skipped += isSoftBreakAt(view, at);
    }
    return qMin(documentPos + skipped, view.size());
}

qsizetype viewPositionOfPlace(QByteArrayView view, qsizetype line, qsizetype column)
{
    const char* const begin = view.data();
    const char* const end = begin + view.size();
    const char* p = begin;
    // Lines are counted by LF only; display breaks never end a line.
    for (; line > 0 && p < end; --line) {
        const char* lf = findByte(p, end, '\n');
        p = lf ? lf + 1 : end;
    }
    for (; p < end; ++p) {
        // A CR that is not a break belongs to a CR LF and ends the line.
        if (*p == '\n' || (*p == '\r' && !isSoftBreakAt(view, p - begin)))
            break;
        // Columns count code points; continuation bytes and breaks are skipped. In "aé" (a, C3,
        // A9), column 1 stops at C3, and column 2 runs to the line end.
        if (isContinuationByte(*p) || isSoftBreakAt(view, p - begin))
            continue;
        if (column-- == 0)
            break;
    }
    return p - begin;
}

QByteArray withLineBreaks(QByteArrayView utf8, QByteArrayView lineBreak)
{
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            out.append(lineBreak.data(), lineBreak.size());
            // A CR LF is written as one lineBreak.
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace Zun
