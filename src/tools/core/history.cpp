/*
 * Puts each line of a text in front of a history list, unless the text is empty or equals an
 * existing line without regard to case.
 */
#include "tools/core/history.h"

#include <QRegularExpression>

namespace Zun {

bool addToHistory(QStringList& lines, const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QString& line : std::as_const(lines))
        if (line.compare(text, Qt::CaseInsensitive) == 0)
            return false;
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    lines = text.split(breaks) + lines;
    return true;
}

} // namespace Zun
