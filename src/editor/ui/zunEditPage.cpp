#include "editor/ui/zunEditPage.h"

#include "editor/ui/zunEditTuning.h"

TZunEdit::TZunEdit(QWidget* parent) : QsciScintilla(parent)
{
    setObjectName(QStringLiteral("zunEditS"));
    setUtf8(true);
    setEolMode(QsciScintilla::EolWindows);
    setMarginLineNumbers(0, true);
    setMarginWidth(0, QStringLiteral("00000"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    Zun::tuneForLargeDocuments(this);
}

int TZunEdit::caretColumn() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return index + 1;
}

int TZunEdit::caretLine() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return line + 1;
}

int TZunEdit::topLine() const { return firstVisibleLine() + 1; }

void TZunEdit::setCaretAndTop(int line, int column, int top)
{
    setCursorPosition(qMax(0, line - 1), qMax(0, column - 1));
    setFirstVisibleLine(qMax(0, top - 1));
}
