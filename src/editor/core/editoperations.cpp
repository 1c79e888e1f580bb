/*
 * Pure helpers behind the row and whole-text editing commands: they keep no state, and the caller
 * applies what they return.
 */
#include "editor/core/editoperations.h"

#include "documents/core/softbreaks.h"
#include "editor/core/edittransforms.h"

namespace Zun {

std::optional<QByteArray> tabSpaceConverted(QByteArrayView editorText, bool displayRows,
                                            bool toSpaces, int width)
{
    const QString text =
        QString::fromUtf8(displayRows ? withoutSoftBreaks(editorText) : editorText.toByteArray());
    const QString converted = toSpaces ? tabsToSpaces(text, width) : spacesToTabs(text, width);
    // The comparison is made before soft breaks are added again, so an unchanged file text reports
    // no change.
    if (converted == text)
        return std::nullopt;
    QByteArray bytes = converted.toUtf8();
    // A conversion can make a line longer (tabs to spaces) or short enough to need no rows.
    if (displayRows && wantsSoftBreaks(bytes))
        bytes = insertSoftBreaks(bytes);
    return bytes;
}

WholeRows wholeRows(QStringView rows, QStringView eol)
{
    WholeRows out;
    out.text = rows.toString();
    // A text ending in CR or LF counts as whole even when that break differs from eol.
    if (!out.text.endsWith(u'\n') && !out.text.endsWith(u'\r'))
        out.text += eol;
    // Counting eol's last character counts each CR LF once: "a\r\nb" with eol "\r\n" becomes
    // "a\r\nb\r\n", 2 rows.
    out.rows = eol.isEmpty() ? 0 : int(out.text.count(eol.back()));
    return out;
}

std::optional<int> lineMoveTarget(int line, int lineCount, bool lastRowEmpty, bool up)
{
    int last = lineCount - 1;
    if (last > 0 && lastRowEmpty)
        --last;
    if ((up && line <= 0) || (!up && line >= last))
        return std::nullopt;
    return up ? line - 1 : line + 1;
}

} // namespace Zun
