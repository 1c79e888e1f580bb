/*
 * Formats, parses and walks the cursor trace, a list of "path,column,line,kind" strings.
 * addTraceEntry builds an entry with traceEntryText, skips it when it equals the last entry apart
 * from ASCII case, trims the oldest entry and moves the index to the end. walkTrace later steps
 * that same index through the list, parses each entry and lets the caller's reach callback decide
 * whether the entry can be shown. The filter array that walkTrace consults has the shape produced
 * by traceFilterAfterChoosing.
 */
#include "navigation/core/cursortrace.h"

namespace Zun {

namespace {

// Only ASCII letters: "Ä.txt" and "ä.txt" are different files on every system we run on.
bool sameIgnoringAsciiCase(QStringView a, QStringView b)
{
    // Strings of different lengths never match, so the loop below compares code units pairwise.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        // Only A to Z are folded, by adding 0x20. Every other code unit must match exactly.
        if (x >= u'A' && x <= u'Z')
            x += 0x20;
        if (y >= u'A' && y <= u'Z')
            y += 0x20;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

bool sameTraceFileName(QStringView path, QStringView caption)
{
    // "/home/x/Read.ME" matches the caption "read.me".
    return sameIgnoringAsciiCase(traceFileName(path), caption);
}

QString traceEntryText(const QString& path, int column, int line, int kind)
{
    return path + u',' + QString::number(column) + u',' + QString::number(line) + u',' +
           QString::number(kind);
}

std::optional<TraceEntry> parseTraceEntry(QStringView text)
{
    // From the right: the path is whatever is left, commas included.
    const qsizetype third = text.lastIndexOf(u',');
    if (third < 0)
        return std::nullopt;
    // Each search sees only the text before the comma found last. In "a,b.txt,3,4,1" the path is
    // "a,b.txt".
    const qsizetype second = text.left(third).lastIndexOf(u',');
    if (second < 0)
        return std::nullopt;
    const qsizetype first = text.left(second).lastIndexOf(u',');
    if (first < 0)
        return std::nullopt;
    const QStringView kindField = text.mid(third + 1);
    // isDigit also accepts non-ASCII digits, and the bound keeps only '0' to '9'. Only the last
    // character counts: a kind field of "12" gives kind 2.
    if (kindField.isEmpty() || !kindField.back().isDigit() || kindField.back().unicode() > u'9')
        return std::nullopt;
    bool columnOk = false;
    bool lineOk = false;
    TraceEntry entry;
    entry.path = text.left(first).toString();
    // toInt fails on an empty or non-numeric field, and the entry is then refused below. The
    // kind's range is checked only by walkTrace.
    entry.column = text.mid(first + 1, second - first - 1).toInt(&columnOk);
    entry.line = text.mid(second + 1, third - second - 1).toInt(&lineOk);
    entry.kind = kindField.back().unicode() - u'0';
    if (!columnOk || !lineOk)
        return std::nullopt;
    return entry;
}

QString traceFileName(QStringView path)
{
    // With no separator both searches give -1, so slash+1 is 0 and the whole path is returned.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1).toString();
}

void addTraceEntry(QStringList& list, int& index, const QString& path, int column, int line,
                   int kind, int limit)
{
    if (limit <= 0)
        return;
    const QString entry = traceEntryText(path, column, line, kind);
    // Only the last entry is compared, so a repeat of an older place is still appended. On this
    // early return `index` is left as it was.
    if (!list.isEmpty() && sameIgnoringAsciiCase(entry, list.constLast()))
        return;
    list.append(entry);
    // At most one entry is removed: a list of 10 with the limit lowered to 5 stays at 10 entries.
    if (list.size() > limit)
        list.removeFirst();
    index = int(list.size()) - 1;
}

std::array<bool, 4> traceFilterAfterChoosing(int k)
{
    std::array<bool, 4> filter{};
    for (int i = 0; i < int(filter.size()); ++i)
        filter[size_t(i)] = k == TraceFilterAll || i == k;
    return filter;
}

bool walkTrace(const QStringList& list, int& index, bool backwards,
               const std::array<bool, 4>& filter,
               const std::function<bool(const TraceEntry&)>& reach)
{
    const int count = int(list.size());
    // There is nothing to step to when going back from the first entry or forward from the last
    // entry, or when going forward from an index outside the list.
    if (backwards ? index <= 0 : (index < 0 || index >= count - 1))
        return false;
    index += backwards ? -1 : 1;
    for (;;) {
        const auto entry = parseTraceEntry(list.at(index));
        // Kinds outside 0 to 2 are skipped like unparsable entries. reach is called only for
        // entries the filter admits.
        if (entry && entry->kind >= 0 && entry->kind < TraceFilterAll &&
            filter.at(size_t(entry->kind)) && reach(*entry))
            return true;
        // The walk stops on the end entry itself, so `index` always names an entry that was
        // examined.
        if (backwards ? index < 1 : index >= count - 1)
            return false;
        index += backwards ? -1 : 1;
    }
}

} // namespace Zun
