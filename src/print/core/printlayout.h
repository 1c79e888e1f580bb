#pragma once
// Page layout of a printed text document: the size tables, the page geometry in printer
// pixels, the width estimate of characters and the splitting of long lines, and the
// assignment of lines to page slots. No painting here: the window draws what this returns.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace Zun {

// One row of the layout tables: the text indent in spaces and the width of one
// character unit in centimetres, for a font size in points.
struct PrintTableRow {
    int fontSize = 0;
    int indentSpaces = 0;
    double unitCm = 0;
};
inline constexpr int kPrintMinFontSize = 6;
inline constexpr int kPrintMaxFontSize = 14;
// nullopt outside kPrintMinFontSize..kPrintMaxFontSize.
std::optional<PrintTableRow> printTableRow(int fontSize);

// cm × 10 × dpi / 25.4, rounded to the nearest pixel.
int cmToDevicePixels(double cm, int dpi);

// Slots 0..6 hold the header band; text starts on this slot.
inline constexpr int kPrintFirstTextSlot = 7;
// A continued line starts with this many spaces, under the text after "00001  ".
inline constexpr int kPrintContinuationIndent = 7;
inline constexpr double kPrintLinePitchCm = 0.5;

struct PrintGeometry {
    int width = 0;     // page width − 10
    int bodyLimit = 0; // page height − 500
    int pitch = 0;     // line pitch, vertical pixels
    int unit = 0;      // one character unit, horizontal pixels
    int textX = 0;     // x of the text: the printed width of the table's indent
    int lastSlot = 0;  // last text slot of a page
    int maxUnits = 0;  // width units that fit on one printed line
};

struct PrintGeometryResult {
    PrintGeometry geometry;
    QString error; // a message for the user when nothing could be printed
    bool ok() const { return error.isEmpty(); }
};

// Fails for a font size outside the tables and for a page (size and margins) that leaves
// no room for one slot of text or for the continuation indent and one wide character:
// such a page would never let a line advance.
PrintGeometryResult printGeometry(QSize pagePixels, int dpiX, int dpiY, int fontSize, int textX);

// Reads the font size box: a whole number inside the tables, else a message.
struct PrintFontSize {
    int value = 0;
    QString error;
};
PrintFontSize parsePrintFontSize(const QString& text);

// Width units of one code point: 1 for ASCII and half-width katakana, 2 for every other
// character, those above U+FFFF included (they take two UTF-16 units, never split).
int printCharUnits(char32_t c);
int printTextUnits(QStringView text);

// "%.5d  " + the line with tabs expanded to `tabWidth` spaces.
QString printLineText(int lineNumber, QStringView line, int tabWidth);

// The pieces of one printed line: the longest beginning that fits `maxUnits`, then the rest,
// each piece after the first led by kPrintContinuationIndent spaces. Splits only between
// code points; a piece always takes at least one code point so that the split ends.
QStringList splitPrintLine(QStringView text, int maxUnits);

struct PrintRange {
    enum class Kind { All, Selection, Pages };
    Kind kind = Kind::All;
    int fromPage = 1;  // Pages: first page printed (1-based)
    int toPage = 0;    // Pages: last page printed; 0 for no limit
    int firstLine = 0; // Selection: 0-based lines, both included
    int lastLine = -1;
};

struct PrintedPiece {
    int slot = 0;
    int lineNumber = 0; // 1-based document line
    QString text;
};
struct PrintedPage {
    int number = 0; // page number as counted from the start line
    QList<PrintedPiece> pieces;
};

// Lays the lines out on pages and returns the pages to be printed, in order. A page exists
// only when a piece lands on it, so a document that ends on a page's last slot adds no
// empty sheet; pages before the range are laid out (they fix the numbering) but not
// returned, and nothing after the range is laid out.
QList<PrintedPage> layoutPrintPages(const QStringList& lines, int tabWidth, const PrintRange& range,
                                    int maxUnits, int lastSlot);

// "Date : <date> <50 columns> Page.<n>"
QString printHeaderDateLine(const QString& date, int page);

// Where the page furniture goes, in printer pixels. The band and the frame are fixed
// places on the page; the header texts are placed in font units (4 and 8 spaces of the
// body font in, 3 and 5 line pitches down), which at a small font leaves them left of the
// band: they are moved into it, a margin of half a pitch from its edges.
struct PrintFurniture {
    QRect headerBand; // filled light grey
    QRect bodyFrame;  // the text's frame below the band
    int ruleX = 0;    // the rule between the line numbers and the text
    QRect nameRect;   // the file name: a longer name is shortened to this width
    QRect dateRect;   // the date line, likewise
};
// `spaceWidth` is one space of the body font, the heights are those of a line of the
// file name's and the date's fonts.
PrintFurniture printFurniture(const PrintGeometry& g, int spaceWidth, int nameHeight,
                              int dateHeight);

} // namespace Zun
