// The commands that rewrite whole rows or the whole text: the decisions are editor/core's
// (editoperations.h), this side reads the editor and applies them as one undo step.
#include "documents/core/softbreaks.h"
#include "editor/core/editoperations.h"
#include "editor/ui/zunEditPage.h"

#include <QApplication>
#include <QClipboard>

using Sci = QsciScintillaBase;

namespace {

// The text of rows first … last with their line ends.
QString rowsText(const TZunEdit* edit, int first, int last)
{
    QString out;
    for (int row = first; row <= last; ++row)
        out += edit->text(row);
    return out;
}

// The caret's file line swapped with the one above or below as text: the component would
// move single rows, into the middle of a neighbour shown in rows.
void moveFileLine(TZunEdit* edit, bool up)
{
    const long caret = edit->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const int line =
        edit->fileLineOfRow(int(edit->SendScintilla(Sci::SCI_LINEFROMPOSITION, caret)));
    const int count = edit->fileLineCount();
    const long length = edit->SendScintilla(Sci::SCI_GETLENGTH);
    const bool lastEmpty = count > 1 && edit->SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                                            long(edit->lines() - 1)) == length;
    const std::optional<int> target = Zun::lineMoveTarget(line, count, lastEmpty, up);
    if (!target)
        return;
    const int upper = qMin(line, *target);
    auto startOf = [&](int fileLine) {
        return fileLine >= count
                   ? length
                   : long(edit->SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                              long(edit->firstRowOfFileLine(fileLine))));
    };
    const long a = startOf(upper), b = startOf(upper + 1), end = startOf(upper + 2);
    auto bytes = [&](long from, long to) {
        return QByteArray(reinterpret_cast<const char*>(
                              edit->SendScintilla(Sci::SCI_GETRANGEPOINTER, from, to - from)),
                          to - from);
    };
    const QByteArray first = bytes(a, b);
    const QByteArray second = bytes(b, end);
    QByteArray swapped;
    if (second.endsWith('\n')) {
        swapped = second + first;
    } else {
        // The lower line is the last one, without a line break: the break stays last.
        const qsizetype breakSize = first.endsWith("\r\n") ? 2 : 1;
        swapped = second + first.right(breakSize) + first.chopped(breakSize);
    }
    const QByteArray moved = line == upper ? first : second;
    QApplication::clipboard()->setText(
        Zun::wholeRows(QString::fromUtf8(Zun::withoutSoftBreaks(moved)), edit->lineBreak()).text);
    {
        TZunEdit::UndoStep step(edit);
        edit->SendScintilla(Sci::SCI_SETTARGETRANGE, a, end);
        edit->SendScintilla(Sci::SCI_REPLACETARGET, long(swapped.size()), swapped.constData());
    }
    edit->SendScintilla(Sci::SCI_GOTOPOS,
                        long(edit->SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                                 long(edit->firstRowOfFileLine(*target)))));
}

} // namespace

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
    bool rows = selected.contains(u'\r') || selected.contains(u'\n');
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    if (doc().softBreakRows() > 0) {
        // A line shown in rows is copied whole, and a copy goes in before a line's first
        // row: never between the rows of a line.
        rows = fileLineOfRow(lineFrom) != fileLineOfRow(lineTo);
        const int first = firstRowOfFileLine(fileLineOfRow(rows ? lineFrom : line));
        const int last = lastRowOfFileLine(fileLineOfRow(line));
        const QString source = rows ? selected : rowsText(this, first, last);
        if (source.isEmpty())
            return;
        const Zun::WholeRows copy = Zun::wholeRows(source, lineBreak());
        const long before = lines();
        UndoStep step(this);
        insertAt(copy.text, first, 0);
        setCursorPosition(line + int(lines() - before), index);
        return;
    }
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
    if (doc().softBreakRows() > 0) {
        moveFileLine(this, up);
        return;
    }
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
