/*
 * A completion popup placed on an editor's viewport. popOn collects words from the lines on
 * screen, takes the word before the caret as the prefix, fills and places the list, and records
 * where that word starts. While the list is shown, the filter on the editor takes the arrow, page,
 * Enter and Escape keys; any other key goes to the editor, and a queued refreshFromCaret then
 * reads the new prefix from WordStartLine and WordStartColumn and refills the list. insertSelected
 * puts the chosen word at the caret as one undo step and appends it to UsedWords, which
 * completionCandidates receives along with CollectedWords. CollectedWords and m_seen grow
 * together: addCollected checks m_seen before appending.
 */
#include "editor/ui/zunWordList.h"

#include "editor/ui/zunEditPage.h"
#include "navigation/core/completion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>

using Sci = QsciScintillaBase;

TZunWordList::TZunWordList(TZunEdit* edit) : QListWidget(edit->viewport()), m_edit(edit)
{
    setObjectName(QStringLiteral("TZunWordList"));
    // place reads this size to decide whether the list fits below and to the right of the caret.
    resize(300, 100);
    // Without focus of its own the list leaves the keyboard with the editor, which is why its keys
    // arrive through the event filter.
    setFocusPolicy(Qt::NoFocus);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    setPalette(p);
    hide();
    // The keys reach the editor; while the list is shown some of them are the list's.
    edit->installEventFilter(this);
}

TZunWordList* TZunWordList::of(TZunEdit* edit)
{
    if (!edit)
        return nullptr;
    // Found by object name among the viewport's direct children, so of gives each editor a single
    // list.
    if (auto* list = edit->viewport()->findChild<TZunWordList*>(QStringLiteral("TZunWordList"),
                                                                Qt::FindDirectChildrenOnly))
        return list;
    return new TZunWordList(edit);
}

void TZunWordList::collectVisibleLines()
{
    const int first = int(m_edit->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE));
    // One more than the rows on screen, so that a partly shown bottom row is read too.
    const int count = int(m_edit->SendScintilla(Sci::SCI_LINESONSCREEN)) + 1;
    const int firstLine = int(m_edit->SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, long(first)));
    const int lastLine = qMin(m_edit->lines() - 1, firstLine + count);
    // Only the shown lines: a large document costs nothing more.
    QString source;
    for (int line = firstLine; line <= lastLine; ++line)
        source += m_edit->text(line) + u'\n';
    // The same seen set that addCollected checks is handed over with the list.
    Zun::collectWords(source, CollectedWords, m_seen);
}

void TZunWordList::addCollected(const QStringList& words)
{
    for (const QString& w : words)
        if (!m_seen.contains(w)) {
            m_seen.insert(w);
            CollectedWords << w;
        }
}

void TZunWordList::popOn()
{
    if (!m_edit)
        return;
    collectVisibleLines();
    QString prefix;
    // When the word-selecting command succeeds, its selected text becomes the prefix.
    if (m_edit->CommandDispatcher(TZunEdit::cmSelectWord)) {
        prefix = m_edit->selectedText();
        // The prefix stays in the text unselected: the next letter narrows the list
        // instead of replacing what was typed.
        const long end = m_edit->SendScintilla(Sci::SCI_GETSELECTIONEND);
        m_edit->SendScintilla(Sci::SCI_SETEMPTYSELECTION, end);
    }
    m_shown = true;
    refill(prefix);
    place();
    show();
    raise();
    int line = 0, index = 0;
    m_edit->getCursorPosition(&line, &index);
    const QString text = m_edit->text(line);
    // This start bounds the prefix refreshFromCaret reads as typing goes on.
    WordStartLine = line;
    WordStartColumn = Zun::completionWordStart(text, int(text.left(index).size()));
}

void TZunWordList::place()
{
    const long caret = m_edit->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const int x = int(m_edit->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0L, caret));
    const int y = int(m_edit->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0L, caret));
    const int lineHeight = int(m_edit->SendScintilla(Sci::SCI_TEXTHEIGHT, 0L));
    const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize area = m_edit->viewport()->size();
    int left = x;
    int top = y + lineHeight;
    // Near the bottom the list goes above the caret line, near the right edge to the left.
    if (top + height() >= area.height() - 2 * bar)
        top = y - height();
    if (left + width() >= area.width() - 2 * bar)
        left = x - bar - width();
    move(qMax(0, left), qMax(0, top));
}

void TZunWordList::refill(const QString& prefix)
{
    clear();
    // An empty prefix shows every collected word; otherwise the candidates come from the used and
    // collected words together.
    addItems(prefix.isEmpty() ? CollectedWords
                              : Zun::completionCandidates(UsedWords, CollectedWords, prefix));
    if (count() > 0)
        setCurrentRow(0);
}

void TZunWordList::refreshFromCaret()
{
    if (!m_shown || !m_edit)
        return;
    int line = 0, index = 0;
    m_edit->getCursorPosition(&line, &index);
    const QString text = m_edit->text(line);
    const int caret = int(text.left(index).size());
    QString prefix;
    // A caret on another line or left of the word start gives an empty prefix, and the full list
    // comes back; trimmed drops spaces typed after the word.
    if (line == WordStartLine && caret >= WordStartColumn)
        prefix = text.mid(WordStartColumn, caret - WordStartColumn).trimmed();
    refill(prefix);
}

void TZunWordList::insertSelected()
{
    if (!m_edit || !currentItem()) {
        hideList();
        return;
    }
    const QString word = currentItem()->text();
    // Removing the old word and inserting the new one undo together in one step.
    TZunEdit::UndoStep step(m_edit);
    // The word under the caret is selected and removed, so the chosen word replaces it whole.
    if (m_edit->CommandDispatcher(TZunEdit::cmSelectWord) && m_edit->hasSelectedText())
        m_edit->removeSelectedText();
    const QByteArray bytes = word.toUtf8();
    const long at = m_edit->SendScintilla(Sci::SCI_GETCURRENTPOS);
    m_edit->SendScintilla(Sci::SCI_INSERTTEXT, at, bytes.constData());
    // Scintilla positions count bytes, so the caret is moved by the UTF-8 length of the word.
    m_edit->SendScintilla(Sci::SCI_GOTOPOS, at + long(bytes.size()));
    UsedWords.append(word);
    hideList();
}

void TZunWordList::hideList()
{
    m_shown = false;
    hide();
}

void TZunWordList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    insertSelected();
    // Typing continues in the editor after a double click.
    if (m_edit)
        m_edit->setFocus();
}

bool TZunWordList::eventFilter(QObject* watched, QEvent* event)
{
    // Events that are not key presses on the editor, or arrive while the list is hidden, go to the
    // base filter unchanged.
    if (watched != m_edit || !m_shown || event->type() != QEvent::KeyPress)
        return QListWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // Page keys move five rows; qBound stops at the ends, so PageUp on row 2 lands on row 0.
        const int step = key->key() == Qt::Key_Up       ? -1
                         : key->key() == Qt::Key_Down   ? 1
                         : key->key() == Qt::Key_PageUp ? -5
                                                        : 5;
        if (count() > 0)
            setCurrentRow(qBound(0, currentRow() + step, count() - 1));
        // Returning true swallows the key, so the editor's caret stays where it is.
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        insertSelected();
        return true;
    case Qt::Key_Escape:
        hideList();
        return true;
    default:
        // After the editor has taken the key: narrow to what is now before the caret.
        QMetaObject::invokeMethod(this, &TZunWordList::refreshFromCaret, Qt::QueuedConnection);
        return false;
    }
}
