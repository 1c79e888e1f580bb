#include "search/core/resultline.h"

#include <charconv>

#include <QRegularExpression>

namespace Zun {

namespace {

// "path (line,column):", numbers written in place: a run in files makes hundreds of
// thousands of these.
void appendPrefix(QString& out, const QString& path, int line, int column)
{
    char numbers[32];
    char* end = std::to_chars(numbers, numbers + 12, line).ptr;
    *end++ = ',';
    end = std::to_chars(end, numbers + 31, column).ptr;
    out += path;
    out += QLatin1String(" (");
    out += QLatin1StringView(numbers, end - numbers);
    out += QLatin1String("):");
}

} // namespace

void appendResultLine(QString& out, const QString& path, int line, int column, QStringView text)
{
    appendPrefix(out, path, line, column);
    out += text;
}

void appendResultLine(QString& out, const QString& path, int line, int column,
                      QByteArrayView utf8Text)
{
    appendPrefix(out, path, line, column);
    bool ascii = true;
    for (const char c : utf8Text)
        ascii &= uchar(c) < 0x80;
    if (ascii)
        out += QLatin1StringView(utf8Text.data(), utf8Text.size());
    else
        out += QString::fromUtf8(utf8Text);
}

QString formatResultLine(const QString& path, int line, int column, QStringView text)
{
    QString out;
    out.reserve(path.size() + 24 + text.size());
    appendResultLine(out, path, line, column, text);
    return out;
}

QString formatResultLine(const QString& path, int line, int column, QByteArrayView utf8Text)
{
    QString out;
    out.reserve(path.size() + 24 + utf8Text.size());
    appendResultLine(out, path, line, column, utf8Text);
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
