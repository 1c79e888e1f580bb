#include "editor/core/edittransforms.h"

#include <QRegularExpression>

#include <algorithm>
#include <thread>
#include <vector>

namespace Zun {

namespace {

// Length of the line break starting at i (CR LF, LF or CR), 0 when there is none.
qsizetype breakAt(QStringView text, qsizetype i)
{
    if (text[i] == u'\n')
        return 1;
    if (text[i] == u'\r')
        return i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
    return 0;
}

// Case folding one character at a time, ASCII without a table: the whole text of a large
// selection is folded at once.
QString foldedText(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80)
            *d++ = c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
        else if (ch.isSurrogate())
            *d++ = c; // pairs are compared as they are
        else
            *d++ = QChar::toCaseFolded(c);
    }
    return out;
}

} // namespace

int editLanguageCode(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    if (dot < 0 || dot < slash)
        return -1;
    const QString ext = fileName.mid(dot + 1).toString().toLower();
    static const std::pair<int, const char*> table[] = {
        {0, "pas"}, {0, "pp"},  {0, "inc"}, {1, "c"},    {1, "cpp"},  {1, "cs"},
        {1, "h"},   {2, "vb"},  {2, "bas"}, {2, "cls"},  {3, "java"}, {4, "php"},
        {5, "pi"},  {6, "htm"}, {6, "html"}, {7, "xml"}, {8, "asm"},  {9, "sql"},
        {10, "css"}};
    for (const auto& [code, e] : table)
        if (ext == QLatin1String(e))
            return code;
    return -1;
}

CommentTokens commentTokens(int code)
{
    CommentTokens t;
    const QString slashes = QStringLiteral("//");
    switch (code) {
    case 0:
        t = {slashes, slashes, QStringLiteral("{ "), QStringLiteral(" }"), QStringLiteral("{"),
             QStringLiteral("}")};
        break;
    case 1:
    case 3:
    case 4:
    case 5:
    case 10:
        t = {slashes, slashes, QStringLiteral("/* "), QStringLiteral(" */"),
             QStringLiteral("/*"), QStringLiteral("*/")};
        break;
    case 2:
        t.lineSet = t.lineRemove = QStringLiteral("'");
        break;
    case 6:
        t.blockOpen = QStringLiteral("<!-- ");
        t.blockClose = QStringLiteral(" -->");
        t.blockOpenRemove = QStringLiteral("<!--");
        t.blockCloseRemove = QStringLiteral("-->");
        break;
    case 7:
    case 8:
        t.lineSet = t.lineRemove = slashes;
        break;
    case 9:
        // Set with "#", removed as "//": the two commands of SQL files disagree, and a
        // "#" they set is left for the user to take out.
        t.lineSet = QStringLiteral("#");
        t.lineRemove = slashes;
        break;
    default:
        break;
    }
    return t;
}

QString tabsToSpaces(QStringView text, int width)
{
    return text.toString().replace(u'\t', QString(width, u' '));
}

QString spacesToTabs(QStringView text, int width)
{
    return text.toString().replace(QString(width, u' '), QStringLiteral("\t"));
}

qsizetype leadingLineComment(QStringView row, QStringView token)
{
    if (token.isEmpty())
        return -1;
    qsizetype i = 0;
    while (i < row.size() && (row[i] == u' ' || row[i] == u'\t'))
        ++i;
    return row.mid(i).startsWith(token) ? i : -1;
}

QString sortedLines(QStringView text, bool descending)
{
    struct Line {
        qsizetype start;
        qsizetype length;
    };
    // Pieces between the breaks; piece i is followed by break i.
    std::vector<Line> lines;
    std::vector<Line> breaks;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype br = breakAt(text, i);
        if (br == 0)
            continue;
        lines.push_back({start, i - start});
        breaks.push_back({i, br});
        i += br - 1;
        start = i + 1;
    }
    lines.push_back({start, text.size() - start});
    // The rows that move: [from, to) of the pieces.
    const size_t from = lines.size() > 1 && lines.front().length == 0 ? 1 : 0;
    const size_t to =
        lines.size() > 1 && lines.back().length == 0 ? lines.size() - 1 : lines.size();
    // The text folded once, read through the lines' own offsets: a million lines need no
    // million keys. Folding keeps the length but for rare characters; then each line is
    // folded apart.
    const QString folded = foldedText(text);
    const bool aligned = folded.size() == text.size();
    std::vector<QString> ownKeys;
    if (!aligned)
        for (const Line& l : lines)
            ownKeys.push_back(text.mid(l.start, l.length).toString().toCaseFolded());
    const auto key = [&](size_t i) {
        return aligned ? QStringView(folded).mid(lines[i].start, lines[i].length)
                       : QStringView(ownKeys[i]);
    };
    // The first four code units of each key as one number, in the same order: most
    // comparisons end there without touching the text.
    struct Entry {
        quint64 prefix;
        size_t index;
    };
    std::vector<Entry> order(to > from ? to - from : 0);
    for (size_t n = 0; n < order.size(); ++n) {
        const size_t i = from + n;
        const QStringView k = key(i);
        quint64 prefix = 0;
        for (qsizetype c = 0; c < 4; ++c)
            prefix = prefix << 16 | (c < k.size() ? k[c].unicode() : 0u);
        order[n] = {prefix, i};
    }
    const auto less = [&key](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        return key(a.index) < key(b.index);
    };
    const auto ordered = [&less, descending](const Entry& a, const Entry& b) {
        return descending ? less(b, a) : less(a, b);
    };
    // Two halves on two threads, then one merge: a million lines spend most of their time
    // waiting for memory, which the second core hides.
    if (order.size() > 100000) {
        const auto middle = order.begin() + std::ptrdiff_t(order.size() / 2);
        std::thread first([&] { std::stable_sort(order.begin(), middle, ordered); });
        std::stable_sort(middle, order.end(), ordered);
        first.join();
        std::inplace_merge(order.begin(), middle, order.end(), ordered);
    } else {
        std::stable_sort(order.begin(), order.end(), ordered);
    }
    QString out;
    out.reserve(text.size());
    for (size_t n = 0; n < lines.size(); ++n) {
        const size_t i = n >= from && n < to ? order[n - from].index : n;
        out += text.mid(lines[i].start, lines[i].length);
        if (n < breaks.size())
            out += text.mid(breaks[n].start, breaks[n].length);
    }
    return out;
}

namespace {

// `s` put before (or after) every line of text, the line breaks kept as they are. A final
// line break ends the last line; whether it also starts one is `finalBreakStartsLine`'s say.
QString insertAtLines(QStringView text, QStringView s, bool before, bool finalBreakStartsLine)
{
    QString out;
    out.reserve(text.size() + s.size() * 8);
    if (before)
        out += s;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype br = breakAt(text, i);
        if (br == 0) {
            out += text[i];
            continue;
        }
        if (!before)
            out += s;
        out += text.mid(i, br);
        i += br - 1;
        if (before && (finalBreakStartsLine || i + 1 < text.size()))
            out += s;
    }
    if (!before)
        out += s;
    return out;
}

} // namespace

QString insertAtLineStarts(QStringView text, QStringView s)
{
    return insertAtLines(text, s, true, false);
}

QString insertAtLineEnds(QStringView text, QStringView s)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].unicode() < 33)
        --end;
    return insertAtLines(text.left(end), s, false, false);
}

QString insertAtColumn(QStringView text, QStringView s)
{
    return insertAtLines(text, s, true, true);
}

QString dateText(const QDate& date, bool withWeekday, bool japanese)
{
    static const char* english[] = {"(Sun)", "(Mon)", "(Tue)", "(Wed)", "(Thu)", "(Fri)", "(Sat)"};
    static const char* japaneseNames[] = {"(日)", "(月)", "(火)", "(水)", "(木)", "(金)", "(土)"};
    QString out = date.toString(QStringLiteral("yyyy/MM/dd"));
    if (withWeekday) {
        const int day = date.dayOfWeek() % 7; // Sunday first
        out += u' ' + QString::fromUtf8(japanese ? japaneseNames[day] : english[day]);
    }
    return out;
}

QString timeText(const QTime& time) { return time.toString(QStringLiteral("hh:mm")); }

std::optional<qint64> jumpNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    qint64 v = 0;
    for (const QChar c : t) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

QUrl webAddressIn(QStringView text)
{
    // An address ends where text that cannot be part of one begins: blanks, quotes,
    // angle brackets, and any character outside ASCII (Japanese text right after it).
    static const QRegularExpression address(
        QStringLiteral("https?://[!#-&(-;=?-\\[\\]_a-z~]+"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = address.match(text);
    if (!m.hasMatch())
        return QUrl();
    const QUrl url(m.captured(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

} // namespace Zun
