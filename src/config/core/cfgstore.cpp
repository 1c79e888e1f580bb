/*
 * Reads and rewrites settings held as a list of text lines without parsing them into a structure:
 * each getter and setter finds its line again by scanning from the matching section header.
 * readCfgBytes turns a file's bytes into such lines and records the first damage, completeCfgLines
 * fills in what a damaged file lost from the default lines, and cfgBytesFromLines writes the lines
 * back as UTF-8 with CR LF. The typed setters only replace text inside an existing line; setR
 * inserts a line, setP overwrites one, and deleteValue and setD remove one.
 */
#include "config/core/cfgstore.h"

#include "config/core/shortcut.h"

#include <QStringDecoder>

namespace Zun {

namespace {

// Only ASCII letters are folded: section names are compared the way the files were
// always compared, never with locale rules.
bool equalsAsciiNoCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

QStringView keyPart(const QString& line)
{
    // The text up to and including the first "=", so "width=" for "width=80;"; a null view when
    // the line has no "=".
    const qsizetype e = line.indexOf(QLatin1Char('='));
    return e < 0 ? QStringView() : QStringView(line).left(e + 1);
}

// The value text of a keyed line: between the first "=" and the first ";", empty when
// the ";" is missing or stands before the "=".
QString valueText(const QString& line)
{
    const qsizetype e = line.indexOf(QLatin1Char('='));
    const qsizetype s = line.indexOf(QLatin1Char(';'));
    if (e < 0 || s <= e)
        return QString();
    return line.mid(e + 1, s - e - 1);
}

} // namespace

bool parseCfgInt(const QString& text, int* out)
{
    if (text.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    // A lone sign is rejected, like the empty text.
    if (i >= text.size())
        return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // Stops as soon as the magnitude passes 2147483648, so a long run of digits cannot
        // overflow qint64; 2147483648 itself is let through only so that "-2147483648" parses, and
        // the range check below rejects it without a sign.
        if (v > qint64(2147483648LL))
            return false;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL || v < -2147483648LL)
        return false;
    *out = int(v);
    return true;
}

int CfgStore::findSection(const QStringList& list, const QString& section)
{
    // The whole line must equal the header, so a header line with trailing blanks or other text
    // after "]" is not found.
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    for (int i = 0; i < list.size(); ++i)
        if (equalsAsciiNoCase(list[i], header))
            return i;
    return -1;
}

// For each matching header, scans every following line to the end of the list, across later
// headers, and returns the first whose key part contains key as a substring: "width=" also matches
// "maxwidth=". A duplicate header further down only rescans lines the first scan already saw.
int CfgStore::findKey(const QStringList& list, const QString& section, const QString& key)
{
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    for (int h = 0; h < list.size(); ++h) {
        if (!equalsAsciiNoCase(list[h], header))
            continue;
        for (int i = h + 1; i < list.size(); ++i)
            if (keyPart(list[i]).contains(key))
                return i;
    }
    return -1;
}

bool CfgStore::getB(const QStringList& list, const QString& section, const QString& key)
{
    const int i = findKey(list, section, key);
    if (i < 0)
        return false;
    const QString& line = list[i];
    const qsizetype e = line.indexOf(QLatin1Char('='));
    // Only the character right after the first "=" counts: "1;" and "10;" read true, "0;", "true;"
    // or an empty value read false.
    return e + 1 < line.size() && line[e + 1] == QLatin1Char('1');
}

QString CfgStore::getS(const QStringList& list, const QString& section, const QString& key)
{
    const int i = findKey(list, section, key);
    return i < 0 ? QString() : valueText(list[i]);
}

CfgInt CfgStore::getI(const QStringList& list, const QString& section, const QString& key)
{
    CfgInt r;
    const int i = findKey(list, section, key);
    // A missing key keeps CfgInt's defaults: value 10, NotFound and an empty text.
    if (i < 0)
        return r;
    r.text = valueText(list[i]);
    int v = 0;
    // An unparsable text, including an empty value or a line without its ";", gives value 0 and
    // Invalid, with the raw text kept for messages.
    if (parseCfgInt(r.text, &v)) {
        r.value = v;
        r.status = CfgIntStatus::Ok;
    } else {
        r.value = 0;
        r.status = CfgIntStatus::Invalid;
    }
    return r;
}

CfgInt CfgStore::getC(const QStringList& list, const QString& section, const QString& key)
{
    CfgInt r = getI(list, section, key);
    if (r.status == CfgIntStatus::NotFound) {
        r.value = 0;
    } else if (r.status == CfgIntStatus::Invalid && r.text.isEmpty()) {
        r.value = 0;
        r.status = CfgIntStatus::Ok;
    }
    return r;
}

int CfgStore::getSC(const QStringList& list, const QString& section, const QString& key)
{
    const int i = findKey(list, section, key);
    return i < 0 ? 0 : shortcutFromText(valueText(list[i]));
}

bool CfgStore::replaceValue(QStringList& list, const QString& section, const QString& key,
                            const QString& newValue, bool singleChar)
{
    const int i = findKey(list, section, key);
    if (i < 0)
        return false;
    QString line = list[i];
    QString oldValue;
    // Boolean values are one character, so only the character after "=" is taken as the old value
    // and whatever follows it, such as the ";", stays in place.
    if (singleChar) {
        const qsizetype e = line.indexOf(QLatin1Char('='));
        if (e + 1 < line.size())
            oldValue = line.mid(e + 1, 1);
    } else {
        oldValue = valueText(line);
    }
    // Plain text substitution, not by position: with key "width=", old value 80 and new value 120,
    // "width=80;" becomes "width=120;". The result is true once the key's line was found, whether
    // or not the text changed.
    line.replace(key + oldValue, key + newValue);
    list[i] = line;
    return true;
}

bool CfgStore::setB(QStringList& list, const QString& section, const QString& key, bool value)
{
    return replaceValue(list, section, key, value ? QStringLiteral("1") : QStringLiteral("0"),
                        true);
}

bool CfgStore::setS(QStringList& list, const QString& section, const QString& key,
                    const QString& value)
{
    return replaceValue(list, section, key, value, false);
}

bool CfgStore::setI(QStringList& list, const QString& section, const QString& key, int value)
{
    return replaceValue(list, section, key, QString::number(value), false);
}

bool CfgStore::setC(QStringList& list, const QString& section, const QString& key, int colour)
{
    return replaceValue(list, section, key, QString::number(colour), false);
}

bool CfgStore::setSC(QStringList& list, const QString& section, const QString& key, int shortcut)
{
    return replaceValue(list, section, key, shortcutToText(shortcut), false);
}

QString CfgStore::getP(const QStringList& list, const QString& section, int offset)
{
    const int h = findSection(list, section);
    // offset counts from the header, so 0 is the header line itself and 1 the first line after it;
    // the scan does not stop at the next header, so an offset past the section's end reads the
    // next section's lines.
    if (h < 0 || offset < 0 || h + offset >= list.size())
        return QString();
    const QString& line = list[h + offset];
    const qsizetype s = line.indexOf(QLatin1Char(';'));
    // Only the text before the first ";" is returned, empty when the line has none.
    return s < 0 ? QString() : line.left(s);
}

bool CfgStore::deleteValue(QStringList& list, const QString& section, int offset)
{
    const int h = findSection(list, section);
    // Counted like getP, so offset 0 removes the header line itself.
    if (h < 0 || offset < 0 || h + offset >= list.size())
        return false;
    list.removeAt(h + offset);
    return true;
}

bool CfgStore::setP(QStringList& list, const QString& section, int offset, const QString& line)
{
    const int h = findSection(list, section);
    // Writes line h+1+offset, and the bounds test uses the same sum, so only existing lines are
    // overwritten and nothing is ever appended.
    if (h < 0 || offset < 0 || h + 1 + offset >= list.size())
        return false;
    list[h + 1 + offset] = line;
    return true;
}

bool CfgStore::setD(QStringList& list, const QString& section, int offset)
{
    // Shifts to deleteValue's counting: setD offset 0 removes the first line after the header, the
    // same line setP offset 0 writes.
    return deleteValue(list, section, offset + 1);
}

bool CfgStore::setR(QStringList& list, const QString& section, const QString& key,
                    const QString& value, int registeredGroups)
{
    const int h = findSection(list, section);
    if (h < 0)
        return false;
    QString line = key;
    // True for any substring of "name", e.g. "name" or "nam": key "name" with 3 registered groups
    // and value "x" inserts "name3=x;". The key comes without "=", since one is added here.
    if (QStringLiteral("name").contains(key))
        line += QString::number(registeredGroups);
    line += QLatin1Char('=') + value + QLatin1Char(';');
    // Inserted right after the header, so the most recently registered line comes first in the
    // section.
    list.insert(h + 1, line);
    return true;
}

QString CfgStore::getLS(const QString& text, const QString& key)
{
    const QString k = key + QLatin1Char('=');
    // The first occurrence anywhere in the text, also at the end of a longer key or on another
    // line; "a=1;b=2" with key "b" gives "2", the value running to the text's end when no ";"
    // follows.
    const qsizetype p = text.indexOf(k);
    if (p < 0)
        return QString();
    const qsizetype start = p + k.size();
    // A key standing at the very end of the text has no value and reads empty.
    if (start >= text.size())
        return QString();
    qsizetype end = text.indexOf(QLatin1Char(';'), start);
    if (end < 0)
        end = text.size();
    return text.mid(start, end - start);
}

bool CfgStore::setLS(QString& text, const QString& keyWithEq, const QString& value)
{
    const qsizetype p = text.indexOf(keyWithEq);
    if (p < 0)
        return false;
    const qsizetype start = p + keyWithEq.size();
    if (start >= text.size())
        return false;
    qsizetype end = text.indexOf(QLatin1Char(';'), start);
    if (end < 0)
        end = text.size();
    const QString oldValue = text.mid(start, end - start);
    // Replaces every occurrence of key plus old value in the whole text, so another entry with the
    // same key and value changes too; a key at the very end of the text is not set and gives
    // false.
    text.replace(keyWithEq + oldValue, keyWithEq + value);
    return true;
}

namespace {

QStringList splitCfgText(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // CR, LF and CR LF each end one line: "a\r\nb\n" gives "a" and "b", "a\n\nb" keeps the empty
    // middle line, and a final break adds no empty line; an empty text gives no lines.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// A last line without a line break is whole when it is a header or holds its ";": every
// line the program writes ends so, and a hand-edited file may simply lack the last break.
bool lastLineCut(const QString& line)
{
    if (line.isEmpty() || line.contains(QLatin1Char(';')))
        return false;
    return !(line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')));
}

// Lines taken over from a damaged file must be text: a line of a binary file that
// happens to decode is not a setting.
bool plainTextLine(QStringView line)
{
    // Tab is the only control character let through; DEL and U+FFFD, which decoders put in place
    // of bad bytes, reject the line.
    for (const QChar c : line)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F ||
            c == QChar::ReplacementCharacter)
            return false;
    return true;
}

} // namespace

QStringList cfgLinesFromBytes(const QByteArray& bytes)
{
    QByteArrayView v(bytes);
    if (v.startsWith("\xEF\xBB\xBF"))
        v = v.sliced(3);
    // fromUtf8 replaces bad bytes instead of failing, so damage goes unnoticed here.
    return splitCfgText(QString::fromUtf8(v));
}

CfgRead readCfgBytes(const QByteArray& bytes)
{
    CfgRead r;
    if (bytes.isEmpty()) {
        r.problem = CfgReadProblem::Empty;
        return r;
    }
    QByteArrayView v(bytes);
    const auto flags =
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    if (v.startsWith("\xFF\xFE") || v.startsWith("\xFE\xFF")) {
        r.problem = CfgReadProblem::Utf16;
        QStringDecoder decode(v.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                       : QStringConverter::Utf16BE,
                              flags);
        const QString text = decode(v.sliced(2));
        if (decode.hasError())
            return r;
        QStringList lines = splitCfgText(text);
        // A last line without a break that looks cut is dropped, and lines that are not plain text
        // are filtered out.
        if (!lines.isEmpty() && !text.endsWith(QLatin1Char('\n')) &&
            !text.endsWith(QLatin1Char('\r')) && lastLineCut(lines.last()))
            lines.removeLast();
        for (const QString& l : std::as_const(lines))
            if (plainTextLine(l))
                r.lines << l;
        return r;
    }
    if (v.startsWith("\xEF\xBB\xBF"))
        v = v.sliced(3);
    // Only a UTF-8 mark and nothing else is reported as Empty, like a file of zero bytes.
    if (v.isEmpty()) {
        r.problem = CfgReadProblem::Empty;
        return r;
    }

    // Line by line, so that the damage can be named by its line and the lines around it
    // still count. CR and LF never occur inside a UTF-8 sequence: splitting the bytes
    // gives the same lines as splitting the decoded text.
    QStringList all, clean;
    int lineNo = 0;
    qsizetype start = 0;
    const qsizetype n = v.size();
    // Each line gets a fresh decoder, so an error cannot carry into the next line. Only the first
    // problem and its 1-based line are recorded. A damaged line still takes a place in all, as an
    // empty string, so all holds one entry per line.
    const auto take = [&](QByteArrayView bytesOfLine) {
        ++lineNo;
        CfgReadProblem problem = CfgReadProblem::None;
        QString text;
        // NUL is valid UTF-8 and would decode without error, so it is tested on the bytes first.
        if (bytesOfLine.contains('\0')) {
            problem = CfgReadProblem::NulBytes;
        } else {
            QStringDecoder decode(QStringConverter::Utf8, flags);
            text = decode(bytesOfLine);
            if (decode.hasError())
                problem = CfgReadProblem::InvalidUtf8;
        }
        if (problem != CfgReadProblem::None && r.problem == CfgReadProblem::None) {
            r.problem = problem;
            r.line = lineNo;
        }
        if (problem == CfgReadProblem::None) {
            all << text;
            if (plainTextLine(text))
                clean << text;
        } else {
            all << QString();
        }
    };
    // A CR LF pair is one break, and empty lines are taken and counted too, so the recorded line
    // numbers match the file's lines.
    for (qsizetype i = 0; i < n; ++i) {
        const char c = v[i];
        if (c == '\r' || c == '\n') {
            take(v.sliced(start, i - start));
            if (c == '\r' && i + 1 < n && v[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n) {
        const qsizetype cleanBefore = clean.size();
        take(v.sliced(start));
        // A damaged last line stands in all as an empty string, which never counts as cut.
        if (lastLineCut(all.last())) {
            if (r.problem == CfgReadProblem::None) {
                r.problem = CfgReadProblem::Truncated;
                r.line = lineNo;
            }
            clean.resize(cleanBefore);
        }
    }
    // Without a problem every line is kept, control characters included; with any problem only
    // clean is returned, which lacks the damaged lines and those that are not plain text.
    r.lines = r.problem == CfgReadProblem::None ? all : clean;
    return r;
}

QString cfgReadProblemText(const CfgRead& read)
{
    QString text;
    switch (read.problem) {
    case CfgReadProblem::None:
        return QString();
    case CfgReadProblem::Empty:
        text = QStringLiteral("ファイルが空です。");
        break;
    case CfgReadProblem::Utf16:
        text = QStringLiteral("UTF-16 で書かれています (設定ファイルは UTF-8 です)。");
        break;
    case CfgReadProblem::NulBytes:
        text = QStringLiteral("NUL 文字を含んでいます (バイナリファイルか UTF-16 です)。");
        break;
    case CfgReadProblem::InvalidUtf8:
        text = QStringLiteral("UTF-8 として読めないバイトがあります。");
        break;
    case CfgReadProblem::Truncated:
        text = QStringLiteral("最後の行が途中で切れています。");
        break;
    }
    // line is 0 for Empty and Utf16, so only the per-line problems name a line.
    if (read.line > 0)
        text += QStringLiteral(" (%1 行目)").arg(read.line);
    return text;
}

namespace {

// Index of the line after the last line of the section whose header is at h.
int sectionEnd(const QStringList& list, int h)
{
    int end = h + 1;
    // Any line starting with "[" ends a section, whether or not it is a complete header.
    while (end < list.size() && !list[end].startsWith(QLatin1Char('[')))
        ++end;
    return end;
}

} // namespace

QStringList completeCfgLines(const QStringList& lines, const QStringList& defaults)
{
    QStringList out = lines;
    for (int d = 0; d < defaults.size(); ++d) {
        const QString& header = defaults[d];
        if (!header.startsWith(QLatin1Char('[')))
            continue;
        const int dEnd = sectionEnd(defaults, d);
        // Drops the first and last characters: "[View]" gives View, which findSection matches
        // without regard to ASCII case.
        const QString name = header.mid(1, header.size() - 2);
        const int h = CfgStore::findSection(out, name);
        // A section the lines lack is appended whole at the end, after trailing empty lines are
        // trimmed and one empty separator line added, leaving out the defaults' own empty lines.
        if (h < 0) {
            while (!out.isEmpty() && out.last().isEmpty())
                out.removeLast();
            if (!out.isEmpty())
                out << QString();
            for (int i = d; i < dEnd; ++i)
                if (!defaults[i].isEmpty())
                    out << defaults[i];
            continue;
        }
        // Within a section only keyed lines are completed: positional lines (the group
        // files) are a list the user edits, not a set of keys.
        for (int i = d + 1; i < dEnd; ++i) {
            // Presence is tested by the exact key part, unlike findKey's substring match, so
            // "maxwidth=" does not stand in for a missing "width=".
            const QString key = keyPart(defaults[i]).toString();
            if (key.isEmpty())
                continue;
            // Recomputed for each key because the previous insertion moved the section's end.
            int end = sectionEnd(out, h);
            bool present = false;
            for (int j = h + 1; j < end && !present; ++j)
                present = keyPart(out[j]) == key;
            if (present)
                continue;
            // The default line goes after the section's last non-empty line, before the empty
            // lines that separate it from the next section.
            while (end > h + 1 && out[end - 1].isEmpty())
                --end;
            out.insert(end, defaults[i]);
        }
    }
    return out;
}

QByteArray cfgBytesFromLines(const QStringList& lines)
{
    QByteArray out;
    // Every line, the last one included, ends in CR LF, so a written file never has a cut last
    // line by lastLineCut's rule; an empty list gives no bytes, which readCfgBytes reports as
    // Empty.
    for (const QString& l : lines) {
        out += l.toUtf8();
        out += "\r\n";
    }
    return out;
}

} // namespace Zun
