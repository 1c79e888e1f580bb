/*
 * The byte editor widget draws the visible rows of its Zun::ByteStore and turns keys, mouse and
 * clipboard actions into caret, anchor and nibble moves and into store edits. Every edit goes to
 * the store first, then through edited(), which refreshes the scroll bars, repaints and reports
 * the modified state to the document, and then through moveCaret() or setSelection(), which clamp
 * the caret, keep SelStart and the scroll position current and emit caretMoved. The vertical
 * scroll bar's value is the top row, and TopRow mirrors it. ReadOnlyView lets navigation and
 * copying through but stops every edit. The header builder and splitter at the end place column
 * labels from byteColumnX() and resize the widget below the bar.
 */
#include "hex/ui/zunEditPageHex.h"

#include "documents/core/encoding.h"
#include "hex/core/hexentry.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// Rows are counted in ints by the scroll bar: beyond 32 GB the bar stops short of the
// end (the caret keys still go there).
qint64 rowCount(qint64 size)
{
    // One row more than the full rows so the end position (caret at size) always has a row: 32
    // bytes give 3 rows, the third holding only the end, and 0 bytes give 1.
    return size / TZunEditHex::BytesPerRow + 1;
}

// Qt gives a letter key the same code with or without Shift, so 'a' and 'A' both give 10; any
// other key gives -1.
int hexDigitValue(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    if (key >= Qt::Key_A && key <= Qt::Key_F)
        return key - Qt::Key_A + 10;
    return -1;
}

} // namespace

// A page made this way owns a fresh document of its own.
TZunEditHex::TZunEditHex(QWidget* parent) : TZunEditHex(std::make_shared<Zun::Document>(), parent)
{
}

TZunEditHex::TZunEditHex(std::shared_ptr<Zun::Document> doc, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(std::move(doc))
{
    Q_ASSERT(m_doc);
    setObjectName(QStringLiteral("zunEditH"));
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // With the input method off, typed keys arrive as plain key events that keyPressEvent reads by
    // key code and text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Every column position is a multiple of the width of '0', so the font must be fixed-pitch;
    // when the named font is not, the system fixed font is used at the same size.
    QFont f(QStringLiteral("MS Gothic"), 11);
    if (!QFontInfo(f).fixedPitch()) {
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPointSize(11);
    }
    setFont(f);
    viewport()->setCursor(Qt::IBeamCursor);
    reset();
}

// Insert mode and the active column survive a reset; caret, selection and the change flags start
// over.
void TZunEditHex::reset()
{
    m_anchor = m_caret = 0;
    m_nibble = 0;
    m_changeReported = false;
    m_wasModified = false;
    ImeOffPending = false;
    // Metrics are taken from the current font here, so a font change takes effect on the next
    // reset.
    const QFontMetrics fm(font());
    m_charWidth = fm.horizontalAdvance(QLatin1Char('0'));
    m_lineHeight = fm.height();
    updateScrollBars();
    viewport()->update();
}

// An empty error means the store opened the file; on failure nothing is reset and the page keeps
// its caret and bytes.
bool TZunEditHex::openBytes(const QString& path)
{
    m_lastError = m_store.openFile(QFileInfo(path).absoluteFilePath());
    if (!m_lastError.isEmpty())
        return false;
    reset();
    return true;
}

bool TZunEditHex::loadFromFile(const QString& path)
{
    if (!openBytes(path))
        return false;
    // The document learns of the file only after the store has opened it, so a failed open leaves
    // it untouched.
    m_doc->openedAsBytes(path);
    // As for text pages: a file the user may not write, or a hidden one, is not edited.
    ReadOnlyView = m_doc->readOnly();
    return true;
}

bool TZunEditHex::showFileBytes(const QString& path)
{
    if (!openBytes(path))
        return false;
    ReadOnlyView = true;
    return true;
}

// Replaces the store's bytes with `bytes` and resets the view, always read-only.
void TZunEditHex::procLoadText(const QByteArray& bytes)
{
    m_store.setBytes(bytes);
    ReadOnlyView = true;
    reset();
}

Zun::WriteResult TZunEditHex::procSaveFile(const QString& path)
{
    // On a failed write the modified state and the document stay as they were.
    const Zun::WriteResult r = m_store.save(path);
    if (r.ok) {
        m_doc->markWritten(path);
        m_wasModified = false;
        emit contentChanged();
    }
    return r;
}

// Both ends are clamped to [0, size]; the caret goes to the high digit and the view scrolls only
// as far as needed to show it.
void TZunEditHex::setSelection(qint64 anchor, qint64 caret)
{
    const qint64 size = m_store.size();
    m_anchor = std::clamp<qint64>(anchor, 0, size);
    m_caret = std::clamp<qint64>(caret, 0, size);
    m_nibble = 0;
    SelStart = m_caret;
    ensureCaretVisible();
    viewport()->update();
    emit caretMoved();
}

void TZunEditHex::procSelectByte(qint64 address)
{
    // At the end of the data there is no byte: the caret goes there with nothing selected.
    const qint64 end = std::min(address + 1, m_store.size());
    setSelection(address, std::max(address, end));
    scrollToCentre(address);
}

void TZunEditHex::procPlaceCaret(qint64 address)
{
    setSelection(address, address);
}

void TZunEditHex::procSelectAtCaret()
{
    // Only with nothing selected and the caret on a byte, not at the end.
    if (m_anchor == m_caret && m_caret < m_store.size())
        setSelection(m_caret, m_caret + 1);
}

QString TZunEditHex::funcSelectionDigits() const
{
    // A search word, not a clipboard dump: a huge selection is cut short.
    const qint64 length = std::min<qint64>(selectionEnd() - selectionStart(), 1 << 16);
    return Zun::toHexDigits(m_store.read(selectionStart(), length));
}

QString TZunEditHex::procShowAddress() const
{
    // Eight digits at least; an address above 0xFFFFFFFF shows more, as arg() pads but never cuts.
    return QStringLiteral("Address: 0x") +
           QStringLiteral("%1").arg(m_caret, 8, 16, QLatin1Char('0')).toUpper();
}

void TZunEditHex::procCloseIme()
{
    if (QInputMethod* im = QGuiApplication::inputMethod())
        im->reset();
}

void TZunEditHex::setColors(const QColor& text, const QColor& background)
{
    // The separator colour is left as it is.
    m_addressText = m_digitEven = m_digitOdd = text;
    m_addressBack = m_back = m_digitBack = background;
    viewport()->update();
}

void TZunEditHex::afterExternalEdit(qint64 selectFrom, qint64 selectTo)
{
    // Scroll bars first, since the size may have changed and setSelection's scrolling depends on
    // the new range.
    updateScrollBars();
    edited();
    setSelection(selectFrom, selectTo);
}

void TZunEditHex::edited()
{
    updateScrollBars();
    viewport()->update();
    const bool modified = m_store.isModified();
    // While modified, every edit is reported; once the store is back unmodified (by undo or save)
    // one report is made, then none until the next change.
    if (modified || modified != m_wasModified) {
        m_wasModified = modified;
        // Only an editable view changes the document: a text page's byte view never is.
        if (!ReadOnlyView)
            modified ? m_doc->markUnsaved() : m_doc->markSaved();
        emit contentChanged();
    }
}

void TZunEditHex::undo()
{
    if (ReadOnlyView)
        return;
    // A negative position means there was nothing to undo; otherwise the changed range is
    // selected.
    const Zun::ByteStore::Change c = m_store.undo();
    if (c.pos < 0)
        return;
    edited();
    setSelection(c.pos, c.pos + c.length);
}

void TZunEditHex::redo()
{
    if (ReadOnlyView)
        return;
    const Zun::ByteStore::Change c = m_store.redo();
    if (c.pos < 0)
        return;
    edited();
    setSelection(c.pos, c.pos + c.length);
}

// The clipboard gets hex digit text, the same form paste() parses back.
void TZunEditHex::copy() const
{
    if (selectionEnd() > selectionStart())
        QApplication::clipboard()->setText(
            Zun::toHexDigits(m_store.read(selectionStart(), selectionEnd() - selectionStart())));
}

void TZunEditHex::cut()
{
    if (ReadOnlyView || selectionEnd() == selectionStart())
        return;
    copy();
    // The selection is removed whatever the insert mode, unlike the Delete key.
    deleteBytes(false);
}

void TZunEditHex::paste()
{
    if (ReadOnlyView)
        return;
    // Text that is not an even number of hex digits after blanks are dropped gives nothing, and
    // nothing is pasted.
    const std::optional<QByteArray> bytes = Zun::parseHexDigits(QApplication::clipboard()->text());
    if (!bytes || bytes->isEmpty())
        return;
    const qint64 at = selectionStart();
    // Insert mode replaces the selection; overwrite writes from the selection start and ignores
    // the selection's length. The caret ends after the pasted bytes either way.
    if (m_insertMode)
        m_store.replace(at, selectionEnd() - at, *bytes);
    else
        m_store.overwrite(at, *bytes);
    edited();
    setSelection(at + bytes->size(), at + bytes->size());
}

void TZunEditHex::selectAll()
{
    // Anchor at 0, then the caret moves to the end with extend, selecting every byte.
    m_anchor = 0;
    moveCaret(m_store.size(), true);
}

// ---- geometry -----------------------------------------------------------------------

int TZunEditHex::addressColumnWidth() const
{
    // Eight address digits and two characters of margin.
    return m_charWidth * 10;
}

int TZunEditHex::byteColumnX(int column) const
{
    // Bytes go in pairs: a wider gap after every second one.
    return addressColumnWidth() + column * 3 * m_charWidth + (column / 2) * m_charWidth -
           horizontalScrollBar()->value();
}

int TZunEditHex::charsColumnX() const
{
    return byteColumnX(BytesPerRow) + m_charWidth;
}

int TZunEditHex::rowsInView() const
{
    // At least one row, so a tiny viewport still pages and scrolls by a row.
    return std::max(1, viewport()->height() / m_lineHeight);
}

void TZunEditHex::updateScrollBars()
{
    const qint64 rows = rowCount(m_store.size());
    // The range is clipped to INT_MAX, which is where very large data stops being reachable by the
    // bar.
    const int max = int(std::min<qint64>(std::max<qint64>(0, rows - rowsInView()), INT_MAX));
    verticalScrollBar()->setRange(0, max);
    verticalScrollBar()->setPageStep(rowsInView());
    // Adding back the scroll value gives the unscrolled width: the digits plus sixteen characters
    // and two of margin.
    const int width =
        byteColumnX(BytesPerRow) + horizontalScrollBar()->value() + (BytesPerRow + 2) * m_charWidth;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void TZunEditHex::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TZunEditHex::scrollContentsBy(int, int)
{
    // The deltas are ignored: painting reads the scroll bar values, so the whole viewport is
    // redrawn.
    TopRow = verticalScrollBar()->value();
    viewport()->update();
}

void TZunEditHex::ensureCaretVisible()
{
    // Scrolls the least needed: with ten rows in view, top 0 and the caret in row 12, the new top
    // is 3.
    const qint64 row = m_caret / BytesPerRow;
    const int top = verticalScrollBar()->value();
    if (row < top)
        verticalScrollBar()->setValue(int(std::min<qint64>(row, INT_MAX)));
    else if (row >= top + rowsInView())
        verticalScrollBar()->setValue(int(std::min<qint64>(row - rowsInView() + 1, INT_MAX)));
    TopRow = verticalScrollBar()->value();
}

void TZunEditHex::scrollToCentre(qint64 address)
{
    const qint64 row = address / BytesPerRow;
    // Half a view above the address's row, never below 0.
    verticalScrollBar()->setValue(int(std::clamp<qint64>(row - rowsInView() / 2, 0, INT_MAX)));
    TopRow = verticalScrollBar()->value();
}

TZunEditHex::Hit TZunEditHex::hitTest(const QPoint& p) const
{
    // A point right of the character column's start hits a character; elsewhere the first byte
    // whose two digits end beyond x, the second digit giving nibble 1. A point in a gap belongs to
    // the next byte's high digit, one between the last digits and the character column to column
    // 15, and the address is clamped to the end.
    Hit hit;
    const qint64 row = verticalScrollBar()->value() + p.y() / m_lineHeight;
    int column = BytesPerRow - 1;
    if (p.x() >= charsColumnX()) {
        hit.chars = true;
        column = std::clamp((p.x() - charsColumnX()) / m_charWidth, 0, BytesPerRow - 1);
    } else {
        for (int c = 0; c < BytesPerRow; ++c) {
            if (p.x() < byteColumnX(c) + 2 * m_charWidth) {
                column = c;
                hit.nibble = p.x() >= byteColumnX(c) + m_charWidth ? 1 : 0;
                break;
            }
        }
    }
    hit.address = std::min(row * BytesPerRow + column, m_store.size());
    return hit;
}

// ---- drawing ------------------------------------------------------------------------

void TZunEditHex::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.setFont(font());
    p.fillRect(viewport()->rect(), m_back);
    p.fillRect(QRect(0, 0, addressColumnWidth() - horizontalScrollBar()->value() - m_charWidth / 2,
                     viewport()->height()),
               m_addressBack);

    const qint64 top = verticalScrollBar()->value();
    const int rows = rowsInView() + 1;
    const qint64 first = top * BytesPerRow;
    // Only the visible rows and one partial row below them are read.
    const QByteArray bytes = m_store.read(first, qint64(rows) * BytesPerRow);
    // Reported once until the next reset; queued so handlers run after painting ends.
    if (m_store.readCameShort() && !m_changeReported) {
        m_changeReported = true;
        QMetaObject::invokeMethod(this, &TZunEditHex::sourceLost, Qt::QueuedConnection);
    }
    const qint64 size = m_store.size();
    const qint64 selFrom = selectionStart();
    const qint64 selTo = selectionEnd();
    const int ascent = QFontMetrics(font()).ascent();
    const QColor selBack = palette().color(QPalette::Highlight);
    const QColor selText = palette().color(QPalette::HighlightedText);
    const int hx = horizontalScrollBar()->value();

    for (int r = 0; r < rows; ++r) {
        const qint64 rowAddress = first + qint64(r) * BytesPerRow;
        // The row after the last byte is drawn only while the caret stands on it.
        if (rowAddress > size || (rowAddress == size && size > 0 && m_caret != size))
            break;
        const int y = r * m_lineHeight;
        p.setPen(m_addressText);
        p.drawText(m_charWidth / 2 - hx, y + ascent,
                   QStringLiteral("%1").arg(rowAddress, 8, 16, QLatin1Char('0')).toUpper());
        for (int c = 0; c < BytesPerRow; ++c) {
            const qint64 a = rowAddress + c;
            if (a >= size)
                break;
            // `a - first` lies within `bytes`, since the loop stops at the size and the read
            // covered every drawn row.
            const auto b = static_cast<unsigned char>(bytes[qsizetype(a - first)]);
            const bool selected = a >= selFrom && a < selTo;
            const QRect digits(byteColumnX(c), y, 2 * m_charWidth, m_lineHeight);
            const QRect ch(charsColumnX() + c * m_charWidth, y, m_charWidth, m_lineHeight);
            if (selected) {
                p.fillRect(digits, selBack);
                p.fillRect(ch, selBack);
            } else if (m_digitBack != m_back) {
                p.fillRect(digits, m_digitBack);
            }
            p.setPen(selected ? selText : (c % 2 ? m_digitOdd : m_digitEven));
            p.drawText(digits.x(), y + ascent,
                       QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper());
            p.setPen(selected ? selText : m_digitEven);
            // Only printable ASCII (0x20 to 0x7E) is shown as itself; every other byte shows as
            // '.'.
            p.drawText(ch.x(), y + ascent, QChar(b >= 0x20 && b < 0x7F ? QChar(b) : QChar(u'.')));
        }
    }
    p.setPen(m_separators);
    const int sepX = addressColumnWidth() - hx - m_charWidth / 2;
    p.drawLine(sepX, 0, sepX, viewport()->height());
    const int charsSep = charsColumnX() - m_charWidth / 2;
    p.drawLine(charsSep, 0, charsSep, viewport()->height());

    // The caret: a bar before the digit (or character) it stands on.
    {
        // A caret above or below the drawn rows is not drawn.
        const qint64 row = m_caret / BytesPerRow - top;
        if (row >= 0 && row < rows) {
            const int c = int(m_caret % BytesPerRow);
            const int y = int(row) * m_lineHeight;
            const int xHex = byteColumnX(c) + m_nibble * m_charWidth;
            const int xChar = charsColumnX() + c * m_charWidth;
            // The active column gets the 2-pixel bar, the other a 1-pixel one.
            p.setPen(QPen(m_digitEven, m_charsColumn ? 1 : 2));
            p.drawLine(xHex, y, xHex, y + m_lineHeight - 1);
            p.setPen(QPen(m_digitEven, m_charsColumn ? 2 : 1));
            p.drawLine(xChar, y, xChar, y + m_lineHeight - 1);
        }
    }
}

// ---- keys and mouse -----------------------------------------------------------------

void TZunEditHex::moveCaret(qint64 address, bool extend, int nibble)
{
    const qint64 size = m_store.size();
    m_caret = std::clamp<qint64>(address, 0, size);
    if (!extend)
        m_anchor = m_caret;
    // At the end there is no byte, so no low digit: the nibble is forced to 0.
    m_nibble = m_caret == size ? 0 : nibble;
    SelStart = m_caret;
    ensureCaretVisible();
    viewport()->update();
    emit caretMoved();
}

void TZunEditHex::typeDigit(int value)
{
    // On a selection, insert mode removes it first; overwrite keeps its bytes and types into the
    // first one.
    qint64 at = selectionStart();
    if (m_anchor != m_caret) {
        if (m_insertMode)
            m_store.remove(at, selectionEnd() - at);
        m_nibble = 0;
    }
    const qint64 size = m_store.size();
    if (m_nibble == 0) {
        // First digit: insert mode or the end inserts a byte, typing A gives 0xA0; overwrite keeps
        // the low digit, 0x3C becomes 0xAC. The caret stays on the byte at its low digit.
        const char byte = char(value << 4);
        if (m_insertMode || at >= size) {
            m_store.insert(at, QByteArray(1, byte));
        } else {
            const auto old = static_cast<unsigned char>(m_store.read(at, 1).at(0));
            m_store.overwrite(at, QByteArray(1, char((value << 4) | (old & 0x0F))));
        }
        edited();
        m_anchor = m_caret = at;
        m_nibble = 1;
        SelStart = m_caret;
        ensureCaretVisible();
        viewport()->update();
        emit caretMoved();
        return;
    }
    // Second digit keeps the high one, 0xAC and 5 give 0xA5, and the caret goes on to the next
    // byte's high digit.
    const auto old = static_cast<unsigned char>(m_store.read(at, 1).at(0));
    m_store.overwrite(at, QByteArray(1, char((old & 0xF0) | value)));
    edited();
    moveCaret(at + 1, false);
}

void TZunEditHex::typeChar(char c)
{
    const qint64 at = selectionStart();
    // Insert mode replaces the selection with the character; overwrite writes it at the selection
    // start and leaves the rest. The caret ends after it.
    if (m_insertMode)
        m_store.replace(at, selectionEnd() - at, QByteArray(1, c));
    else
        m_store.overwrite(at, QByteArray(1, c));
    edited();
    moveCaret(at + 1, false);
}

void TZunEditHex::deleteBytes(bool backward)
{
    qint64 from = selectionStart();
    qint64 to = selectionEnd();
    // With nothing selected, backward removes the byte before the caret (caret 5 removes byte 4
    // and goes to 4), forward the byte at it; at the start or end respectively nothing happens.
    if (from == to) {
        if (backward) {
            if (from == 0)
                return;
            --from;
        } else {
            if (to >= m_store.size())
                return;
            ++to;
        }
    }
    m_store.remove(from, to - from);
    edited();
    moveCaret(from, false);
}

bool TZunEditHex::focusNextPrevChild(bool)
{
    // Tab stays in the widget, where it switches between the digits and the characters.
    return false;
}

void TZunEditHex::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const qint64 size = m_store.size();
    const int key = event->key();

    // A flag left by keyReleaseEvent resets the input method on the next key press.
    if (ImeOffPending) {
        procCloseIme();
        ImeOffPending = false;
    }
    bool handled = true;
    if (ctrl && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        emit tabSwitchRequested(!(shift || key == Qt::Key_Backtab));
    } else if (key == Qt::Key_Menu) {
        // The menu opens just below the caret's byte.
        const int row = int(m_caret / BytesPerRow - verticalScrollBar()->value());
        PopupPoint = viewport()->mapToGlobal(
            QPoint(byteColumnX(int(m_caret % BytesPerRow)), (row + 1) * m_lineHeight));
        emit popupRequested();
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (key == Qt::Key_Left) {
        // In the digits, Left moves from the low to the high digit of the same byte; otherwise to
        // the previous byte, landing on its low digit unless Shift is held or the character column
        // is active.
        if (!m_charsColumn && !shift && m_nibble == 1)
            moveCaret(m_caret, false, 0);
        else
            moveCaret(m_caret - 1, shift, shift || m_charsColumn ? 0 : 1);
    } else if (key == Qt::Key_Right) {
        if (!m_charsColumn && !shift && m_nibble == 0 && m_caret < size)
            moveCaret(m_caret, false, 1);
        else
            moveCaret(m_caret + 1, shift);
    } else if (key == Qt::Key_Up) {
        // Up stays in the first row, and Down moves only when the target is at most the size, so
        // the last row does not jump to the end.
        moveCaret(m_caret >= BytesPerRow ? m_caret - BytesPerRow : m_caret, shift, m_nibble);
    } else if (key == Qt::Key_Down) {
        moveCaret(m_caret + BytesPerRow <= size ? m_caret + BytesPerRow : m_caret, shift, m_nibble);
    } else if (key == Qt::Key_PageUp) {
        // Never above the first row, keeping the column: caret 0x25 with ten rows gives max(5, 37
        // - 160) = 5.
        moveCaret(
            std::max<qint64>(m_caret % BytesPerRow, m_caret - qint64(rowsInView()) * BytesPerRow),
            shift, m_nibble);
    } else if (key == Qt::Key_PageDown) {
        const qint64 to = m_caret + qint64(rowsInView()) * BytesPerRow;
        // The caret stays put when a full page down would pass the end.
        moveCaret(to <= size ? to : m_caret, shift, m_nibble);
    } else if (key == Qt::Key_Home) {
        moveCaret(ctrl ? 0 : m_caret - m_caret % BytesPerRow, shift);
    } else if (key == Qt::Key_End) {
        // End goes to the row's last byte, or the end of the data when that row is shorter.
        moveCaret(ctrl ? size : std::min(size, m_caret - m_caret % BytesPerRow + BytesPerRow - 1),
                  shift);
    } else if (key == Qt::Key_Tab && !ctrl) {
        m_charsColumn = !m_charsColumn;
        m_nibble = 0;
        viewport()->update();
    } else if (key == Qt::Key_Insert && !shift && !ctrl) {
        m_insertMode = !m_insertMode;
    } else if (ReadOnlyView) {
        handled = false;
    } else if (key == Qt::Key_Backspace) {
        // In overwrite mode with nothing selected, Backspace only moves left.
        if (m_insertMode || m_anchor != m_caret)
            deleteBytes(true);
        else
            moveCaret(m_caret - 1, false);
    } else if (key == Qt::Key_Delete) {
        // Delete does nothing in overwrite mode.
        if (m_insertMode)
            deleteBytes(false);
    } else if (!ctrl && !m_charsColumn && hexDigitValue(key) >= 0 && !event->text().isEmpty()) {
        typeDigit(hexDigitValue(key));
    } else if (!ctrl && m_charsColumn && event->text().size() == 1 &&
               event->text().at(0).unicode() >= 0x20 && event->text().at(0).unicode() < 0x7F) {
        typeChar(char(event->text().at(0).unicode()));
    } else {
        handled = false;
    }
    if (!handled)
        QAbstractScrollArea::keyPressEvent(event);
    // Sent after every key, handled or not.
    emit caretMoved();
}

void TZunEditHex::keyReleaseEvent(QKeyEvent* event)
{
    // The half-width/full-width key: its two codes open and close the input method.
    const quint32 vk = event->nativeVirtualKey();
    if (vk == 243 || event->key() == Qt::Key_Zenkaku_Hankaku)
        ImeOffPending = true;
    else if (vk == 244)
        ImeOffPending = false;
    QAbstractScrollArea::keyReleaseEvent(event);
}

void TZunEditHex::mousePressEvent(QMouseEvent* event)
{
    // Focus is taken for any button; a left click picks the column and digit, and Shift extends
    // the selection.
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        const Hit hit = hitTest(event->position().toPoint());
        m_charsColumn = hit.chars;
        moveCaret(hit.address, event->modifiers() & Qt::ShiftModifier, hit.nibble);
    }
    emit caretMoved();
    if (event->button() == Qt::RightButton) {
        PopupPoint = event->globalPosition().toPoint();
        emit popupRequested();
    }
}

void TZunEditHex::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging extends the selection at high-digit granularity and keeps the active column.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const Hit hit = hitTest(event->position().toPoint());
    moveCaret(hit.address, true);
}

void TZunEditHex::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

// ---- header -------------------------------------------------------------------------

TZunHexEditRuler::TZunHexEditRuler(QWidget* parent) : QLabel(parent)
{
    QString caption = QStringLiteral(" ");
    // Two spaces after each odd index match the wider gap after every pair of byte columns.
    for (int i = 0; i < TZunEditHex::BytesPerRow; ++i)
        caption += QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper() +
                   (i % 2 ? QStringLiteral("  ") : QStringLiteral(" "));
    setText(caption);
}

QWidget* createHexPageHeader(TZunEditHex* hex, QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("PanelHexHeader"));
    header->setFixedHeight(20);
    for (int i = 0; i < TZunEditHex::BytesPerRow; ++i) {
        auto* label = new TZunHexEditRuler(header);
        label->setFont(hex->font());
        // One upper-case hex digit per column, "+0" to "+F".
        label->setText(QStringLiteral("+%1").arg(i, 1, 16).toUpper());
        label->adjustSize();
        // Placed by the editor's own column positions, frame included.
        label->move(hex->viewport()->x() + hex->frameWidth() + hex->byteColumnX(i), 2);
    }
    return header;
}

TZunHexViewSplitter::TZunHexViewSplitter(QWidget* below, QWidget* parent)
    : QWidget(parent), m_below(below)
{
    setObjectName(QStringLiteral("SplitterHexView"));
    setFixedHeight(2);
    setCursor(Qt::SizeVerCursor);
}

void TZunHexViewSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !parentWidget())
        return;
    const int y = mapToParent(event->position().toPoint()).y();
    const int available = parentWidget()->height();
    // The widget below gets the height under the pointer less the bar's own: parent 500 high,
    // pointer at 300, bar 2 gives 198, kept between 20 and 40 less than the parent's height.
    m_below->setFixedHeight(std::clamp(available - y - height(), 20, std::max(20, available - 40)));
}

void TZunHexViewSplitter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Mid));
}
