// The file's lines over the display rows of a page whose long lines are cut
// (documents/core/rowmap.h): what the user reads and gives as a line number is the file's.
#include "editor/ui/zunEditPage.h"

using Sci = QsciScintillaBase;

Zun::RowMap* TZunEdit::rowMap() const
{
    if (m_doc->softBreakRows() == 0)
        return nullptr;
    auto* self = const_cast<TZunEdit*>(this);
    Zun::RowMap& map = m_doc->rowMap();
    const long length = self->SendScintilla(SCI_GETLENGTH);
    if (map.hasPending())
        map.settle(length, self->lines(),
                   [this](qsizetype row) { return isSoftBreakLine(int(row) - 1); });
    if (!map.isBuilt()) {
        const auto* text =
            reinterpret_cast<const char*>(self->SendScintilla(SCI_GETCHARACTERPOINTER));
        map.build(QByteArrayView(text, length));
    }
    return &map;
}

void TZunEdit::noteRowChange(int position, int type, int length)
{
    // A load builds the map from the text it shows.
    if (m_loading || m_doc->softBreakRows() == 0 ||
        !(type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
        return;
    Zun::RowMap* map = rowMap();
    const bool insertion = type & SC_MOD_BEFOREINSERT;
    const long start = SendScintilla(SCI_LINEFROMPOSITION, long(position));
    const long end =
        insertion ? start : SendScintilla(SCI_LINEFROMPOSITION, long(position + length));
    const long before = SendScintilla(SCI_GETLENGTH);
    // Every view of the document announces the change; the map takes it once.
    map->expect(Zun::RowMap::change(start, end, lines(), before,
                                    insertion ? before + length : before - length));
}

int TZunEdit::fileLineOfRow(int row) const
{
    const Zun::RowMap* map = rowMap();
    return map ? int(map->lineOfRow(row)) : row;
}

int TZunEdit::firstRowOfFileLine(int line) const
{
    const Zun::RowMap* map = rowMap();
    return map ? int(map->firstRowOfLine(line)) : line;
}

int TZunEdit::lastRowOfFileLine(int line) const
{
    const Zun::RowMap* map = rowMap();
    return map ? int(map->lastRowOfLine(line, lines())) : line;
}

int TZunEdit::fileLineCount() const
{
    const Zun::RowMap* map = rowMap();
    return map ? int(map->lineCount(lines())) : lines();
}

TZunEdit::RowText TZunEdit::rowText(long start, long end) const
{
    // Read from the component's buffer: asking it to count walks a line of megabytes one
    // character at a time, on every caret move. The text is UTF-8 as loaded or typed, so
    // characters are the bytes that do not continue one; inside one file line every CR is
    // a display break.
    RowText out;
    if (end <= start)
        return out;
    auto* self = const_cast<TZunEdit*>(this);
    const auto* p = reinterpret_cast<const unsigned char*>(
        self->SendScintilla(SCI_GETRANGEPOINTER, start, end - start));
    if (!p)
        return out;
    long continuing = 0, breaks = 0;
    for (long i = 0, n = end - start; i < n; ++i) {
        const unsigned char c = p[i];
        continuing += (c & 0xC0) == 0x80;
        breaks += c == '\r';
        out.tabs |= c == '\t';
    }
    out.characters = (end - start) - continuing - breaks;
    return out;
}

int TZunEdit::fileColumnOf(long position) const
{
    auto* self = const_cast<TZunEdit*>(this);
    const long row = self->SendScintilla(SCI_LINEFROMPOSITION, position);
    const long lineStart = self->SendScintilla(SCI_POSITIONFROMLINE,
                                               long(firstRowOfFileLine(fileLineOfRow(int(row)))));
    return int(rowText(lineStart, position).characters);
}

long TZunEdit::statusColumnOf(long position) const
{
    auto* self = const_cast<TZunEdit*>(this);
    const long row = self->SendScintilla(SCI_LINEFROMPOSITION, position);
    long column = self->SendScintilla(SCI_GETCOLUMN, position);
    const long first = firstRowOfFileLine(fileLineOfRow(int(row)));
    if (first == row)
        return column;
    // On a line cut into rows the rows before the caret's count too: their characters,
    // or where a tab takes the width of its stop, each row's own columns.
    const long lineStart = self->SendScintilla(SCI_POSITIONFROMLINE, first);
    const RowText before = rowText(lineStart, self->SendScintilla(SCI_POSITIONFROMLINE, row));
    if (!before.tabs)
        return column + before.characters;
    for (long r = first; r < row; ++r)
        column +=
            self->SendScintilla(SCI_GETCOLUMN, self->SendScintilla(SCI_GETLINEENDPOSITION, r));
    return column;
}

long TZunEdit::positionOfFilePlace(int line, int column) const
{
    auto* self = const_cast<TZunEdit*>(this);
    const int last = lastRowOfFileLine(line);
    int row = firstRowOfFileLine(line);
    for (;; ++row) {
        const long start = self->SendScintilla(SCI_POSITIONFROMLINE, long(row));
        const long end = self->SendScintilla(SCI_GETLINEENDPOSITION, long(row));
        const long chars = self->SendScintilla(SCI_COUNTCHARACTERS, start, end);
        if (column < chars || row >= last)
            return self->SendScintilla(SCI_POSITIONRELATIVE, start,
                                       long(qMin<long>(column, chars)));
        column -= int(chars);
    }
}

void TZunEdit::applyRowNumbering()
{
    const bool rows = m_doc->softBreakRows() > 0;
    m_rowNumbersShown = {};
    if (rows != m_rowNumbers) {
        m_rowNumbers = rows;
        SendScintilla(SCI_MARGINTEXTCLEARALL);
        setMarginType(0, rows ? TextMarginRightJustified : NumberMargin);
        m_lineNumberDigits = 0;
        updateLineNumberWidth();
    }
    updateRowNumbers();
}

void TZunEdit::updateRowNumbers()
{
    if (!m_rowNumbers)
        return;
    const Zun::RowMap* map = rowMap();
    if (!map) {
        applyRowNumbering();
        return;
    }
    const long top = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    const long first = SendScintilla(SCI_DOCLINEFROMVISIBLE, top);
    const long last =
        qMin<long>(lines() - 1, SendScintilla(SCI_DOCLINEFROMVISIBLE,
                                              top + SendScintilla(SCI_LINESONSCREEN) + 1));
    const std::array<quint64, 3> shown{map->version(), quint64(first), quint64(last)};
    // Putting a margin text in redraws the margin: only when the rows or the view changed.
    if (shown == m_rowNumbersShown)
        return;
    m_rowNumbersShown = shown;
    qsizetype line = map->lineOfRow(first);
    for (long row = first; row <= last; ++row) {
        const bool continues = map->continuesLine(row);
        if (!continues && row > first)
            ++line;
        const QByteArray number = continues ? QByteArray() : QByteArray::number(line + 1);
        SendScintilla(SCI_MARGINSETTEXT, row, number.constData());
        SendScintilla(SCI_MARGINSETSTYLE, row, long(STYLE_LINENUMBER));
    }
}
