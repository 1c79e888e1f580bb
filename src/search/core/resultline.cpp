#include "search/core/resultline.h"

#include <charconv>

#include <QRegularExpression>

namespace Zun {

namespace {

// "path (line,column):" in a string with room for the text. A run in files makes
// hundreds of thousands of these: one allocation each, numbers written in place.
QString resultPrefix(const QString& path, int line, int column, qsizetype textSize)
{
    char numbers[32];
    char* end = std::to_chars(numbers, numbers + 12, line).ptr;
    *end++ = ',';
    end = std::to_chars(end, numbers + 31, column).ptr;
    QString out;
    out.reserve(path.size() + (end - numbers) + 4 + textSize);
    out += path;
    out += QLatin1String(" (");
    out += QLatin1StringView(numbers, end - numbers);
    out += QLatin1String("):");
    return out;
}

} // namespace

QString formatResultLine(const QString& path, int line, int column, QStringView text)
{
    QString out = resultPrefix(path, line, column, text.size());
    out += text;
    return out;
}

QString formatResultLine(const QString& path, int line, int column, QByteArrayView utf8Text)
{
    QString out = resultPrefix(path, line, column, utf8Text.size());
    bool ascii = true;
    for (const char c : utf8Text)
        ascii &= uchar(c) < 0x80;
    if (ascii)
        out += QLatin1StringView(utf8Text.data(), utf8Text.size());
    else
        out += QString::fromUtf8(utf8Text);
    return out;
}

std::optional<ResultTarget> parseResultLine(QStringView line)
{
    static const QRegularExpression group(QStringLiteral(" \\(([0-9]+),([0-9]+)\\):"));
    const QRegularExpressionMatch m = group.match(line);
    if (!m.hasMatch() || m.capturedStart() == 0)
        return std::nullopt;
    ResultTarget t;
    t.fileName = line.left(m.capturedStart()).toString();
    bool lineOk = false, columnOk = false;
    const int l = m.capturedView(1).toInt(&lineOk);
    const int c = m.capturedView(2).toInt(&columnOk);
    if (lineOk && columnOk && l > 0 && c > 0) {
        t.line = l;
        t.column = c;
    }
    return t;
}

} // namespace Zun
