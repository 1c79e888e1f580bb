/*
 * Computes the print layout from a font size and the printer page. printTableRow picks the size
 * row, and printGeometry turns it into pixel sizes and slot counts. layoutPrintPages turns
 * document lines into numbered pages of slotted pieces through printLineText and splitPrintLine.
 * Widths are counted in character units from printCharUnits rather than font metrics, so splitting
 * needs no painter. No function keeps state between calls.
 */
#include "print/core/printlayout.h"

#include <cmath>

namespace Zun {

namespace {
// Every size from 6 through 14 points has one row; printTableRow accepts a size only on an exact
// match.
constexpr PrintTableRow kTable[] = {
    {6, 13, 0.108}, {7, 11, 0.125}, {8, 10, 0.143}, {9, 9, 0.163},  {10, 8, 0.18},
    {11, 8, 0.2},   {12, 7, 0.215}, {13, 7, 0.233}, {14, 6, 0.255},
};

const QString& noRoomMessage()
{
    static const QString m =
        QStringLiteral("この用紙の余白とフォントサイズでは文字を印刷する場所がありません。\n"
                       "フォントサイズを小さくするか、用紙の余白を狭くしてください。");
    return m;
}
} // namespace

std::optional<PrintTableRow> printTableRow(int fontSize)
{
    for (const PrintTableRow& r : kTable)
        if (r.fontSize == fontSize)
            return r;
    return std::nullopt;
}

// For example, 0.5 cm at 600 dpi gives 3000 / 25.4 = 118.11, which rounds to 118 pixels.
int cmToDevicePixels(double cm, int dpi)
{
    return int(std::lround(cm * 10.0 * dpi / 25.4));
}

PrintGeometryResult printGeometry(QSize pagePixels, int dpiX, int dpiY, int fontSize, int textX)
{
    PrintGeometryResult r;
    const auto row = printTableRow(fontSize);
    if (!row) {
        r.error = QStringLiteral("フォントサイズは %1 から %2 の間で指定してください : %3")
                      .arg(kPrintMinFontSize)
                      .arg(kPrintMaxFontSize)
                      .arg(fontSize);
        return r;
    }
    PrintGeometry& g = r.geometry;
    // These offsets are fixed device pixels, so they cover a different physical length at each
    // dpi.
    g.width = pagePixels.width() - 10;
    g.bodyLimit = pagePixels.height() - 500;
    g.pitch = cmToDevicePixels(kPrintLinePitchCm, dpiY);
    g.unit = cmToDevicePixels(row->unitCm, dpiX);
    g.textX = textX;
    if (g.pitch <= 0 || g.unit <= 0) {
        r.error = noRoomMessage();
        return r;
    }
    // Slot y is slot × pitch. For example, bodyLimit 6500 and pitch 118 give round(55.08) − 1 =
    // 54, so slots 7..54 hold 48 lines.
    g.lastSlot = int(std::lround(double(g.bodyLimit) / g.pitch)) - 1;
    const int room = g.width - 20 - g.textX;
    // For example, width 4950 and textX 300 leave a room of 4630; with a unit of 43, that gives
    // 107 units.
    g.maxUnits = room > 0 ? room / g.unit : 0;
    // A continued piece must hold its indent and one wide character, or it never advances.
    if (g.lastSlot < kPrintFirstTextSlot || g.maxUnits < kPrintContinuationIndent + 2)
        r.error = noRoomMessage();
    return r;
}

PrintFontSize parsePrintFontSize(const QString& text)
{
    PrintFontSize r;
    bool ok = false;
    // Surrounding blanks are dropped, so " 10 " reads as 10; "10.5" and an empty box fail.
    const int v = text.trimmed().toInt(&ok);
    if (!ok) {
        r.error = QStringLiteral("フォントサイズが数値ではありません : \"%1\"").arg(text);
        return r;
    }
    if (!printTableRow(v)) {
        r.error = QStringLiteral("フォントサイズは %1 から %2 の間で指定してください : %3")
                      .arg(kPrintMinFontSize)
                      .arg(kPrintMaxFontSize)
                      .arg(v);
        return r;
    }
    r.value = v;
    return r;
}

int printCharUnits(char32_t c)
{
    // Control characters count here too.
    if (c < 0x80)
        return 1;
    // The whole half-width block (punctuation and katakana with their marks) prints narrow.
    if (c >= 0xFF61 && c <= 0xFF9F)
        return 1;
    return 2;
}

namespace {
// The code point at i and its length in UTF-16 units; a lone surrogate counts as itself.
std::pair<char32_t, int> codePointAt(QStringView s, qsizetype i)
{
    const QChar c = s[i];
    // A high surrogate without its low partner, or a lone low one, stays one UTF-16 unit and
    // counts 2 width units.
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, s[i + 1]), 2};
    return {c.unicode(), 1};
}
} // namespace

int printTextUnits(QStringView text)
{
    int units = 0;
    for (qsizetype i = 0; i < text.size();) {
        const auto [cp, len] = codePointAt(text, i);
        units += printCharUnits(cp);
        i += len;
    }
    return units;
}

QString printLineText(int lineNumber, QStringView line, int tabWidth)
{
    QString out = QStringLiteral("%1  ").arg(lineNumber, 5, 10, QLatin1Char('0'));
    // Each tab becomes a fixed run of spaces, not a jump to the next tab stop; a width of 0 or
    // less gives one space.
    const QString tab(qMax(1, tabWidth), QLatin1Char(' '));
    for (const QChar c : line) {
        if (c == QLatin1Char('\t'))
            out += tab;
        else
            out += c;
    }
    return out;
}

QStringList splitPrintLine(QStringView text, int maxUnits)
{
    QStringList pieces;
    const QString lead(kPrintContinuationIndent, QLatin1Char(' '));
    qsizetype pos = 0;
    do {
        // The lead counts as 7 units against maxUnits.
        QString piece = pieces.isEmpty() ? QString() : lead;
        int units = printTextUnits(piece);
        bool tookOne = false;
        while (pos < text.size()) {
            const auto [cp, len] = codePointAt(text, pos);
            const int u = printCharUnits(cp);
            // With maxUnits 5, "abcあい" gives "abcあ" (5 units), then the lead plus "い" (9 units),
            // taken because tookOne is still false.
            if (tookOne && units + u > maxUnits)
                break;
            piece += text.mid(pos, len);
            units += u;
            pos += len;
            tookOne = true;
        }
        pieces << piece;
    } while (pos < text.size());
    return pieces;
}

QList<PrintedPage> layoutPrintPages(const QStringList& lines, int tabWidth, const PrintRange& range,
                                    int maxUnits, int lastSlot)
{
    QList<PrintedPage> out;
    if (lastSlot < kPrintFirstTextSlot)
        return out;
    using Kind = PrintRange::Kind;
    int first = 0;
    int last = int(lines.size()) - 1;
    if (range.kind == Kind::Selection) {
        first = qMax(0, range.firstLine);
        // Selection bounds are clamped to the document; a reversed or empty selection lays out
        // nothing.
        last = qMin(last, range.lastLine);
    }
    const auto printed = [&](int page) {
        return range.kind != Kind::Pages ||
               (page >= range.fromPage && (range.toPage <= 0 || page <= range.toPage));
    };
    const auto pastRange = [&](int page) {
        return range.kind == Kind::Pages && range.toPage > 0 && page > range.toPage;
    };

    // Page 1 is where the first laid line falls, so a selection is numbered from its own start.
    int page = 1;
    int slot = kPrintFirstTextSlot;
    PrintedPage current{page, {}};
    for (int line = first; line <= last; ++line) {
        const QString text = printLineText(line + 1, lines[line], tabWidth);
        for (const QString& piece : splitPrintLine(text, maxUnits)) {
            // A new page begins only here, when a piece remains to be placed.
            if (slot > lastSlot) {
                // A page is handed out only when it is left, so a page with no pieces is never
                // added.
                if (printed(page))
                    out << current;
                ++page;
                slot = kPrintFirstTextSlot;
                current = PrintedPage{page, {}};
                // Stops as soon as a page past toPage begins; later lines are never split.
                if (pastRange(page))
                    return out;
            }
            current.pieces << PrintedPiece{slot, line + 1, piece};
            ++slot;
        }
    }
    // Adds the page still open at the end, provided a piece landed on it and it is inside the
    // range.
    if (!current.pieces.isEmpty() && printed(page))
        out << current;
    return out;
}

QString printHeaderDateLine(const QString& date, int page)
{
    // The single space padded to 50 plus the two literal spaces leave 52 spaces between the date
    // and "Page.".
    return QStringLiteral("Date : %1 %2 Page.%3").arg(date).arg(QStringLiteral(" "), 50).arg(page);
}

PrintFurniture printFurniture(const PrintGeometry& g, int spaceWidth, int nameHeight,
                              int dateHeight)
{
    PrintFurniture f;
    f.headerBand = QRect(QPoint(300, 300), QPoint(g.width - 100, 800));
    f.bodyFrame = QRect(QPoint(300, 800), QPoint(g.width - 100, g.bodyLimit + 50));
    f.ruleX = 7 * spaceWidth + 300;
    // With pitch 118, the band 300..800 becomes top 359 and bottom 741.
    const QRect inside =
        f.headerBand.adjusted(g.pitch / 2, g.pitch / 2, -g.pitch / 2, -g.pitch / 2);
    // A text too tall for the band keeps to its top.
    const auto place = [&inside](int x, int y, int height) {
        x = qBound(inside.left(), x, inside.right());
        // For a name 200 high at y 354: min(354, 742 − 200) = 354, raised to the top 359.
        y = qMax(inside.top(), qMin(y, inside.bottom() + 1 - height));
        // Each text reaches to the inside right edge, and that width is what the caller shortens
        // text to.
        return QRect(x, y, inside.right() + 1 - x, height);
    };
    f.nameRect = place(4 * spaceWidth, 3 * g.pitch, nameHeight);
    f.dateRect = place(8 * spaceWidth, 5 * g.pitch, dateHeight);
    return f;
}

} // namespace Zun
