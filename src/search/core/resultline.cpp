#include "search/core/resultline.h"

#include <QRegularExpression>

namespace Zun {

QString formatResultLine(const QString& path, int line, int column, QStringView text)
{
    // Built in one buffer: a run in files makes hundreds of thousands of these.
    QString out;
    out.reserve(path.size() + text.size() + 24);
    out += path;
    out += QLatin1String(" (");
    out += QString::number(line);
    out += QLatin1Char(',');
    out += QString::number(column);
    out += QLatin1String("):");
    out += text;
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
