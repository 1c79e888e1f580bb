#include "editor/core/edittransforms.h"

#include <QRegularExpression>

#include <algorithm>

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

QString sortedLines(QStringView text, bool descending, QStringView eol)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const qsizetype br = i < text.size() ? breakAt(text, i) : 1;
        if (br == 0)
            continue;
        if (i > start)
            lines << text.mid(start, i - start).toString();
        i += br - 1;
        start = i + 1;
    }
    std::stable_sort(lines.begin(), lines.end(), [descending](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return descending ? c > 0 : c < 0;
    });
    QString out;
    for (const QString& l : std::as_const(lines)) {
        out += l;
        out += eol;
    }
    return out;
}

QString insertAtLineStarts(QStringView text, QStringView s)
{
    QString out = s.toString();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype br = breakAt(text, i);
        if (br == 0) {
            out += text[i];
            continue;
        }
        out += text.mid(i, br);
        i += br - 1;
        // A final line break starts no line of the selection.
        if (i + 1 < text.size())
            out += s;
    }
    return out;
}

QString insertAtLineEnds(QStringView text, QStringView s)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].unicode() < 33)
        --end;
    const QStringView body = text.left(end);
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const qsizetype br = breakAt(body, i);
        if (br == 0) {
            out += body[i];
            continue;
        }
        out += s;
        out += body.mid(i, br);
        i += br - 1;
    }
    out += s;
    return out;
}

QString insertAtColumn(QStringView text, QStringView s)
{
    QString out = s.toString();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype br = breakAt(text, i);
        if (br == 0) {
            out += text[i];
            continue;
        }
        out += text.mid(i, br);
        out += s;
        i += br - 1;
    }
    return out;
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

namespace Zun {

WordClass wordClass(QChar ch)
{
    const char16_t c = ch.unicode();
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
        return WordClass::AsciiLetter;
    if (c >= u'0' && c <= u'9')
        return WordClass::AsciiDigit;
    if ((c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) || (c >= 0x400 && c <= 0x45F))
        return WordClass::LatinCyrillic;
    if (c >= 0x3042 && c <= 0x3093)
        return WordClass::Hiragana;
    if (c >= 0x30A1 && c <= 0x30FF)
        return WordClass::Katakana;
    // Full-width digits and letters and half-width katakana lie above U+4E00 too: the
    // ideograph test comes last and so decides for them.
    if (c >= 0x4E00 && !ch.isSurrogate())
        return WordClass::Ideograph;
    if (c >= 0xA7 && c <= 0x301F && c != 0x3000)
        return WordClass::Symbol;
    return WordClass::None;
}

std::pair<qsizetype, qsizetype> wordRange(QStringView line, qsizetype index)
{
    index = qBound(qsizetype(0), index, line.size());
    // At the end of the line the character before the caret decides.
    const bool atEnd = index == line.size() ||
                       (index > 0 && wordClass(line[index]) == WordClass::None &&
                        wordClass(line[index - 1]) != WordClass::None);
    const qsizetype at = atEnd ? index - 1 : index;
    if (at < 0 || wordClass(line[at]) == WordClass::None)
        return {index, index};
    const WordClass cls = wordClass(line[at]);
    qsizetype start = at, end = at + 1;
    while (start > 0 && wordClass(line[start - 1]) == cls)
        --start;
    while (end < line.size() && wordClass(line[end]) == cls)
        ++end;
    return {start, end};
}

bool isWordDelimiter(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c < 0x80)
        return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' ||
               QStringView(u"!\"'(),/:;<=>?[\\]{|}").contains(ch);
    return (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF1F) ||
           (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF64) || c == 0xFF9E ||
           c == 0xFF9F || (c >= 0xFE50 && c <= 0xFE6B) || (c >= 0x3000 && c <= 0x301F) ||
           c == 0x3097;
}

std::pair<qsizetype, qsizetype> wordRangeExtended(QStringView line, qsizetype index)
{
    index = qBound(qsizetype(0), index, line.size());
    qsizetype start = index, end = index;
    while (start > 0 && !isWordDelimiter(line[start - 1]))
        --start;
    while (end < line.size() && !isWordDelimiter(line[end]))
        ++end;
    return {start, end};
}

} // namespace Zun
