#include "tools/ui/zunListBox.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

TZunListBox::TZunListBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Tab and Ctrl+Tab are the list's own keys, not focus moves.
    setTabChangesFocus(false);
    // A thin caret is lost in a list of similar lines: the caret line must stand out.
    setCursorWidth(4);
}

QStringList TZunListBox::lines() const
{
    return lineCount() == 0 ? QStringList() : toPlainText().split(u'\n');
}

void TZunListBox::setLines(const QStringList& lines)
{
    setPlainText(lines.join(u'\n'));
}

void TZunListBox::addLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    // One edit per batch: a hundred thousand result lines arrive in a few hundred.
    appendPlainText(lines.join(u'\n'));
}

void TZunListBox::addLinePieces(const QStringList& pieces)
{
    QString lines = pieces.join(QString());
    if (lines.isEmpty())
        return;
    lines.chop(1); // the last line's end: the pane adds one before each append
    appendPlainText(lines);
}

void TZunListBox::setLineText(int line, const QString& text)
{
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    QTextCursor c(block);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(text);
}

int TZunListBox::lineCount() const
{
    return document()->isEmpty() ? 0 : blockCount();
}

int TZunListBox::caretLine() const
{
    return textCursor().blockNumber();
}

QString TZunListBox::caretLineText() const
{
    return textCursor().block().text();
}

void TZunListBox::setCaretLine(int line)
{
    QTextCursor c(document()->findBlockByNumber(qBound(0, line, qMax(0, blockCount() - 1))));
    setTextCursor(c);
}

void TZunListBox::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        emit escapePressed();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (lineCount() > 0)
            emit lineActivated();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (e->modifiers() & Qt::ControlModifier) {
            emit switchRequested();
            return;
        }
        break;
    case Qt::Key_Menu:
        PopupPos = mapToGlobal(QPoint(0, 0));
        emit popupRequested();
        return;
    default:
        break;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TZunListBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    QPlainTextEdit::mouseDoubleClickEvent(e);
    if (lineCount() > 0)
        emit lineActivated();
}

void TZunListBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        // The caret goes to the clicked line first, so the popup acts on it.
        setTextCursor(cursorForPosition(e->position().toPoint()));
        PopupPos = e->globalPosition().toPoint();
        emit popupRequested();
        return;
    }
    QPlainTextEdit::mousePressEvent(e);
}

void TZunListBox::contextMenuEvent(QContextMenuEvent* e)
{
    e->accept();
}
