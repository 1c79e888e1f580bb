#include "search/core/resultline.h"

#include <QRegularExpression>

namespace Zun {

QString formatResultLine(const QString& path, int line, int column, QStringView text)
{
    // One substitution: a path that holds "%2" stays as it is.
    QString out = QStringLiteral("%1 (%2,%3):")
                      .arg(path, QString::number(line), QString::number(column));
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
