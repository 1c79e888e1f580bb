// The commands that rewrite whole rows or the whole text: the decisions are editor/core's
// (editoperations.h), this side reads the editor and applies them as one undo step.
#include "editor/core/editoperations.h"
#include "editor/ui/zunEditPage.h"

#include <QApplication>
#include <QClipboard>

using Sci = QsciScintillaBase;

bool TZunEdit::convertTabsAndSpaces(bool toSpaces, int width)
{
    if (isReadOnly())
        return false;
    // The gap buffer is closed by this call, so the pointer covers the whole text; it
    // stays valid until the next change, and the text is converted before that.
    const QByteArrayView text(
        reinterpret_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER)),
        qsizetype(SendScintilla(SCI_GETLENGTH)));
    const std::optional<QByteArray> converted =
        Zun::tabSpaceConverted(text, doc().softBreakRows() > 0, toSpaces, width);
    if (!converted)
        return true;
    const int line = caretLine(), column = caretColumn(), top = topLine();
    UndoStep step(this);
    SendScintilla(SCI_TARGETWHOLEDOCUMENT);
    SendScintilla(SCI_REPLACETARGET, long(converted->size()), converted->constData());
    setCaretAndTop(qMin(line, lines()), column, top);
    return true;
}

void TZunEdit::duplicateLine()
{
    if (isReadOnly())
        return;
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    const QString selected = selectedText();
    const bool rows = selected.contains(u'\r') || selected.contains(u'\n');
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    const QString source = rows ? selected : text(line);
    if (source.isEmpty())
        return;
    const Zun::WholeRows copy = Zun::wholeRows(source, lineBreak());
    UndoStep step(this);
    insertAt(copy.text, rows ? lineFrom : line, 0);
    setCursorPosition(line + copy.rows, index);
}

void TZunEdit::moveLine(bool up)
{
    if (isReadOnly())
        return;
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    const int last = lines() - 1;
    const std::optional<int> target = Zun::lineMoveTarget(
        line, lines(), last > 0 && SendScintilla(SCI_LINELENGTH, long(last)) == 0, up);
    if (!target)
        return;
    // The clipboard holds the moved line afterwards, as a copy of it would.
    QApplication::clipboard()->setText(Zun::wholeRows(text(line), lineBreak()).text);
    SendScintilla(SCI_SETEMPTYSELECTION, SendScintilla(SCI_GETCURRENTPOS));
    UndoStep step(this);
    SendScintilla(up ? SCI_MOVESELECTEDLINESUP : SCI_MOVESELECTEDLINESDOWN);
    setCursorPosition(*target, 0);
}
