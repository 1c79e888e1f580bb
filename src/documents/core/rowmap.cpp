#include "documents/core/rowmap.h"

#include "documents/core/softbreaks.h"

#include <algorithm>
#include <cstring>

namespace Zun {

void RowMap::build(QByteArrayView view)
{
    m_continuations.clear();
    m_pending = {};
    m_built = true;
    ++m_version;
    const char* const begin = view.data();
    const char* const end = begin + view.size();
    qsizetype row = 0;
    // Only line ends matter: memchr runs over the stretches between them. The next LF is
    // looked for once per line, not once per row: a line of a megabyte has hundreds.
    const char* lf = nullptr;
    bool lfAhead = false; // lf is the first LF at or after p, or nullptr for none
    for (const char* p = begin; p < end;) {
        if (!lfAhead || (lf && lf < p)) {
            lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            lfAhead = true;
        }
        const auto* cr =
            static_cast<const char*>(std::memchr(p, '\r', size_t((lf ? lf : end) - p)));
        if (cr) {
            ++row;
            if (cr + 1 == end || cr[1] != '\n') {
                m_continuations.push_back(row);
                p = cr + 1;
            } else {
                p = cr + 2;
            }
            continue;
        }
        if (!lf)
            break;
        ++row;
        p = lf + 1;
    }
}

void RowMap::clear()
{
    m_continuations.clear();
    m_pending = {};
    m_built = false;
    ++m_version;
}

qsizetype RowMap::lineOfRow(qsizetype row) const
{
    const auto above = std::upper_bound(m_continuations.begin(), m_continuations.end(), row);
    return row - qsizetype(above - m_continuations.begin());
}

qsizetype RowMap::firstRowOfLine(qsizetype line) const
{
    // continuations[k] - k never falls: the first row of a line lies past exactly the k
    // continuations for which it is at most line.
    qsizetype lo = 0, hi = qsizetype(m_continuations.size());
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (m_continuations[size_t(mid)] - mid <= line)
            lo = mid + 1;
        else
            hi = mid;
    }
    return line + lo;
}

qsizetype RowMap::lastRowOfLine(qsizetype line, qsizetype rowCount) const
{
    const qsizetype next = firstRowOfLine(line + 1);
    return qBound<qsizetype>(0, qMin(next, rowCount) - 1, qMax<qsizetype>(0, rowCount - 1));
}

bool RowMap::continuesLine(qsizetype row) const
{
    return std::binary_search(m_continuations.begin(), m_continuations.end(), row);
}

qsizetype RowMap::lineCount(qsizetype rowCount) const
{
    const auto inside = std::lower_bound(m_continuations.begin(), m_continuations.end(), rowCount);
    return rowCount - qsizetype(inside - m_continuations.begin());
}

void RowMap::replaceRows(qsizetype from, qsizetype oldEnd, qsizetype newEnd,
                         const std::vector<qsizetype>& continuations)
{
    auto first = std::lower_bound(m_continuations.begin(), m_continuations.end(), from);
    auto last = std::lower_bound(first, m_continuations.end(), oldEnd);
    ++m_version;
    const qsizetype shift = newEnd - oldEnd;
    if (shift != 0)
        for (auto it = last; it != m_continuations.end(); ++it)
            *it += shift;
    const auto at = m_continuations.erase(first, last);
    m_continuations.insert(at, continuations.begin(), continuations.end());
}

bool RowMap::expect(const Pending& change)
{
    if (m_pending == change)
        return false;
    m_pending = change;
    return true;
}

RowMap::Pending RowMap::change(qsizetype startRow, qsizetype endRow, qsizetype rowsBefore,
                               qsizetype lengthBefore, qsizetype lengthAfter)
{
    // A CR and an LF that meet or part at either edge turn a display break into a line
    // break or back: the row of the start and the row after the end may change too.
    return Pending{startRow, qMin(endRow + 2, rowsBefore), rowsBefore, lengthBefore, lengthAfter};
}

void RowMap::settle(qsizetype length, qsizetype rowsNow,
                    const std::function<bool(qsizetype row)>& continues)
{
    if (m_pending.from < 0 || length == m_pending.lengthBefore)
        return;
    const Pending made = std::exchange(m_pending, Pending{});
    if (length != made.lengthAfter) {
        clear();
        return;
    }
    const qsizetype newEnd = made.oldEnd + rowsNow - made.rowsBefore;
    // Most of a large text replaced (a recovered text, a replace all): one pass over the
    // text when next asked for costs less than a question per row.
    if (newEnd - made.from > 4096 && newEnd - made.from > rowsNow / 2) {
        clear();
        return;
    }
    std::vector<qsizetype> found;
    for (qsizetype row = qMax<qsizetype>(1, made.from); row < newEnd; ++row)
        if (continues(row))
            found.push_back(row);
    replaceRows(made.from, made.oldEnd, newEnd, found);
}

} // namespace Zun
