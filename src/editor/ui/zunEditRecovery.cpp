// Text that came back from a recovery file, put into the editor as a user's edit would be.
#include "documents/core/softbreaks.h"
#include "editor/ui/zunEditPage.h"

#include <climits>

void TZunEdit::putRecoveredText(const QByteArray& utf8)
{
    applyLineEnding();
    const bool readOnly = isReadOnly();
    QsciScintilla::setReadOnly(false);
    // The recovered text gets the display rows a load would give it. An undo can bring
    // back the rows of the file's load: they stay known as such, unless the recovered
    // text has CRs of its own; then the undo history goes.
    qsizetype rows = 0;
    QByteArray shown = utf8;
    bool dropUndo = false;
    if (Zun::canHoldSoftBreaks(utf8)) {
        if (Zun::wantsSoftBreaks(utf8))
            shown = Zun::insertSoftBreaks(utf8, {}, &rows);
        rows = qMax(rows, doc().softBreakRows());
    } else {
        dropUndo = doc().softBreakRows() > 0;
    }
    doc().setSoftBreakRows(rows);
    {
        UndoStep step(this);
        SendScintilla(SCI_SETTARGETSTART, 0L);
        SendScintilla(SCI_SETTARGETEND, SendScintilla(SCI_GETLENGTH));
        SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(shown.size()),
                      shown.constData());
    }
    if (dropUndo)
        SendScintilla(SCI_EMPTYUNDOBUFFER);
    QsciScintilla::setReadOnly(readOnly);
    emit softBreaksChanged(int(qMin<qsizetype>(rows, INT_MAX)));
    SendScintilla(SCI_SETEMPTYSELECTION, 0L);
}
