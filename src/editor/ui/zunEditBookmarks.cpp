// Bookmarks 0 … 9 in the gutter, their line in the project's bookmark file, and the jump
// to the next changed line. Bookmarks are markers 0 … 9 of the shared document, so both
// panes of a divided page show the same ones. Their lines are the file's: a bookmark sits
// on the first row of a line shown in rows.
#include "editor/ui/zunEditPage.h"

#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

using Sci = QsciScintillaBase;

namespace {

constexpr int kBookmarkCount = 10;

// The nine icon sets: blue, brown, dark red, green, grey, indigo, purple, red, yellow.
QColor iconColour(int set)
{
    static const QColor colours[] = {
        QColor(0x1E, 0x5A, 0xC8), QColor(0x8B, 0x5A, 0x2B), QColor(0x8B, 0x00, 0x00),
        QColor(0x22, 0x8B, 0x22), QColor(0x70, 0x70, 0x70), QColor(0x4B, 0x00, 0x82),
        QColor(0x80, 0x00, 0x80), QColor(0xDC, 0x14, 0x3C), QColor(0xE6, 0xB4, 0x00),
    };
    return colours[set >= 0 && set < 9 ? set : 0];
}

QPixmap bookmarkIcon(int number, const QColor& colour)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour.lightness() > 160 ? Qt::black : Qt::white);
    p.drawText(QRect(0, 0, 14, 14), Qt::AlignCenter, QString::number(number));
    return pixmap;
}

} // namespace

void TZunEdit::setBookmarkImageSet(int set)
{
    if (set < 0 || set > 8)
        set = 0;
    if (set == m_bookmarkImageSet)
        return;
    m_bookmarkImageSet = set;
    const QColor colour = iconColour(set);
    for (int n = 0; n < kBookmarkCount; ++n)
        markerDefine(bookmarkIcon(n, colour), n);
}

void TZunEdit::setBookmark(int number, int column, int line)
{
    Q_UNUSED(column); // bookmarks always sit at column 1
    if (number < 0 || number >= kBookmarkCount || line < 1 || line > fileLineCount())
        return;
    const int row = firstRowOfFileLine(line - 1);
    // QScintilla refuses a marker that was never defined.
    if (m_bookmarkImageSet < 0)
        setBookmarkImageSet(0);
    const unsigned mask = unsigned(markersAtLine(row)) & 0x3FFu;
    for (int n = 0; n < kBookmarkCount; ++n) {
        if (mask & (1u << n))
            markerDelete(row, n);
    }
    markerDeleteAll(number);
    markerAdd(row, number);
}

void TZunEdit::clearBookmark(int number)
{
    if (number >= 0 && number < kBookmarkCount)
        markerDeleteAll(number);
}

int TZunEdit::bookmarkLine(int number) const
{
    if (number < 0 || number >= kBookmarkCount)
        return 0;
    auto* self = const_cast<TZunEdit*>(this);
    const long row = self->SendScintilla(SCI_MARKERNEXT, 0L, long(1 << number));
    return row < 0 ? 0 : fileLineOfRow(int(row)) + 1;
}

bool TZunEdit::gotoBookmark(int number)
{
    const long row = SendScintilla(SCI_MARKERNEXT, 0L, long(1 << number));
    if (number < 0 || number >= kBookmarkCount || row < 0)
        return false;
    setCursorPosition(int(row), 0);
    ensureLineVisible(int(row));
    return true;
}

QList<Zun::Bookmark> TZunEdit::bookmarks() const
{
    QList<Zun::Bookmark> marks;
    for (int n = 0; n < kBookmarkCount; ++n) {
        if (const int line = bookmarkLine(n))
            marks.append(Zun::Bookmark{line, n});
    }
    return marks;
}

Zun::BookmarkFileResult TZunEdit::procSaveBookmarks()
{
    BookmarkText = Zun::bookmarkText(bookmarks());
    return Zun::writeBookmarkLine(doc().projectBookmarkFile(), doc().projectItemNo(), BookmarkText);
}

bool TZunEdit::procRestoreBookmarks(int itemNo, const QString& fileName)
{
    if (fileName != doc().projectBookmarkFile() || itemNo != doc().projectItemNo())
        return false;
    const Zun::BookmarkFileResult read = Zun::readBookmarkLine(fileName, itemNo);
    if (read.status != Zun::BookmarkFileStatus::Done)
        return false;
    for (const Zun::Bookmark& mark : Zun::parseBookmarkLine(read.text))
        setBookmark(mark.number, 1, mark.line);
    return true;
}

bool TZunEdit::jumpToNextChangedLine()
{
    // Rows carry the marks; the jump goes from file line to file line, so the other
    // changed rows of a line cut into rows are no stops.
    const QList<int> changed = changedLines(false); // 0-based rows, ascending
    int row = 0, index = 0;
    getCursorPosition(&row, &index);
    const int line = fileLineOfRow(row);
    int target = -1;
    for (const int c : changed) {
        if (fileLineOfRow(c) > line) {
            target = c;
            break;
        }
    }
    // Round from line 1 to the caret line itself.
    if (target < 0 && !changed.isEmpty() && fileLineOfRow(changed.first()) <= line)
        target = changed.first();
    if (target >= 0 && doc().softBreakRows() > 0) {
        const long position = positionOfFilePlace(fileLineOfRow(target),
                                                  fileColumnOf(SendScintilla(SCI_GETCURRENTPOS)));
        SendScintilla(SCI_GOTOPOS, position);
    } else if (target >= 0) {
        // The caret keeps its column where the line is long enough.
        const long column = SendScintilla(SCI_GETCOLUMN, SendScintilla(SCI_GETCURRENTPOS));
        SendScintilla(SCI_GOTOPOS, SendScintilla(SCI_FINDCOLUMN, long(target), column));
    }
    centreCaretLine();
    return target >= 0;
}

void TZunEdit::centreCaretLine()
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    const int visible = int(SendScintilla(SCI_LINESONSCREEN));
    const int half = visible / 2;
    const int top = int(SendScintilla(SCI_GETFIRSTVISIBLELINE));
    if (line >= top + half)
        SendScintilla(SCI_SETFIRSTVISIBLELINE, long(qMax(0, line - half)));
}
