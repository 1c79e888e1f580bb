// The text side of converting tabs and spaces, duplicating rows and moving a line.
#include "documents/core/softbreaks.h"
#include "editor/core/editoperations.h"
#include "zuntest.h"

#include <optional>

using namespace Zun;

namespace {

// A line long enough to be shown in display rows.
QByteArray longLine(const QByteArray& middle)
{
    // With a four-character middle the run fills indices 2046 to 2049 of an 11050-character line;
    // where insertSoftBreaks puts its break inside that run is checked in the data rows, not
    // assumed here.
    return QByteArray(2046, 'a') + middle + QByteArray(9000, 'b');
}

} // namespace

// Each data slot declares columns and rows, and the slot of the same name without the "_data"
// suffix runs once per row, reading that row's values through QFETCH or ZUN_DATA.
class TestEditOperations : public QObject {
    Q_OBJECT
private slots:
    void tabSpaceConversionKeepsTheFileColumns_data()
    {
        QTest::addColumn<QByteArray>("editorText");
        QTest::addColumn<bool>("displayRows");
        QTest::addColumn<bool>("toSpaces");
        // An empty optional means the conversion must report that there is nothing to change, not
        // return the text unchanged.
        QTest::addColumn<std::optional<QByteArray>>("expected");

        // The tab width passed below is 4, and a tab becomes four spaces whatever column it sits
        // in: "a\tb" gives "a" plus four spaces plus "b", not three. The "\r\n" is left as it is.
        QTest::newRow("tabs to spaces") << QByteArray("a\tb\r\n\tc") << false << true
                                        << std::optional(QByteArray("a    b\r\n    c"));
        // Each run of four spaces becomes one tab and the rest stays: five spaces give a tab and a
        // space, and eight give two tabs.
        QTest::newRow("spaces to tabs") << QByteArray("a     b\n        c") << false << false
                                        << std::optional(QByteArray("a\t b\n\t\tc"));
        // A single space and no tab give no tab and no group of four, so no result is expected.
        QTest::newRow("nothing to convert")
            << QByteArray("a b\r\n") << false << true << std::optional<QByteArray>();
        // The multi-byte UTF-8 characters pass through untouched and only the tab byte is widened.
        QTest::newRow("non-ASCII text around a tab")
            << QByteArray("日本\t語") << false << true << std::optional(QByteArray("日本    語"));
        // The display break falls between the second and third space of the run: on the
        // editor's text the run would be cut in two and stay spaces.
        const QByteArray spaced = longLine("    ");
        // Checks this row's premise: if insertSoftBreaks placed its break elsewhere, the row would
        // no longer cover a run split by a display break.
        QVERIFY(insertSoftBreaks(spaced).contains("  \r  "));
        // The expected text is the soft-broken form of the tab version, so the four spaces are
        // read as one run across the break and the rows are rebuilt for the shorter line.
        QTest::newRow("a run of spaces across a display break")
            << insertSoftBreaks(spaced) << true << false
            << std::optional(insertSoftBreaks(longLine("\t")));
        // The text holds no tab, so the "\r" of a display break does not count as something to
        // convert.
        QTest::newRow("display breaks alone are nothing to convert")
            << insertSoftBreaks(spaced) << true << true << std::optional<QByteArray>();
        // 8400 spaces fold into 2100 tabs, and the expected text has no soft breaks: the converted
        // line is written without display rows.
        const QByteArray wide = QByteArray(4 * 2100, ' ') + "\r\nx";
        QTest::newRow("a line that no longer needs rows")
            << insertSoftBreaks(wide) << true << false
            << std::optional(QByteArray(2100, '\t') + "\r\nx");
        // 2100 tabs grow to 8400 spaces, and the expected value is insertSoftBreaks of the grown
        // text, so rows are added to that line while the long line after "\r\n" keeps its own.
        const QByteArray tabs = QByteArray(2100, '\t') + "\r\n" + longLine("");
        QTest::newRow("a line that grows into rows")
            << insertSoftBreaks(tabs) << true << true
            << std::optional(insertSoftBreaks(QByteArray(4 * 2100, ' ') + "\r\n" + longLine("")));
        // With displayRows false no break is inserted, even though the line grows to 8400 columns.
        QTest::newRow("no display rows: a grown line stays whole")
            << QByteArray(2100, '\t') << false << true << std::optional(QByteArray(4 * 2100, ' '));
    }
    void tabSpaceConversionKeepsTheFileColumns()
    {
        QFETCH(QByteArray, editorText);
        QFETCH(bool, displayRows);
        QFETCH(bool, toSpaces);
        QFETCH(std::optional<QByteArray>, expected);
        const std::optional<QByteArray> converted =
            tabSpaceConverted(editorText, displayRows, toSpaces, 4);
        // Comparing presence first makes a missing result fail the check before the dereference
        // below.
        QCOMPARE(converted.has_value(), expected.has_value());
        if (expected)
            QCOMPARE(*converted, *expected);
    }

    // The expected text ends in the given line break, which is added only when the selection lacks
    // it, and count is the number of rows: "a\r\nb\r\nc" gains a final "\r\n" and counts 3.
    void wholeRows_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("eol");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("row without its break") << "abc"
                                               << "\r\n"
                                               << "abc\r\n"
                                               << 1;
        QTest::newRow("row with its break") << "abc\r\n"
                                            << "\r\n"
                                            << "abc\r\n"
                                            << 1;
        QTest::newRow("rows ending inside the last one") << "a\r\nb\r\nc"
                                                         << "\r\n"
                                                         << "a\r\nb\r\nc\r\n"
                                                         << 3;
        QTest::newRow("CR file") << "a\rb"
                                 << "\r"
                                 << "a\rb\r" << 2;
        // A break at the end of the selection closes its row and starts none, so "a\nb\n" counts
        // 2, not 3.
        QTest::newRow("LF file, selection ending at a break") << "a\nb\n"
                                                              << "\n"
                                                              << "a\nb\n"
                                                              << 2;
        // An empty selection still stands for one row and becomes a lone break.
        QTest::newRow("empty row") << ""
                                   << "\r\n"
                                   << "\r\n"
                                   << 1;
    }
    void wholeRows()
    {
        QFETCH(QString, rows);
        QFETCH(QString, eol);
        const WholeRows out = Zun::wholeRows(rows, eol);
        QCOMPARE(out.text, ZUN_DATA(QString, text));
        QCOMPARE(out.rows, ZUN_DATA(int, count));
    }

    void lineMoveTarget_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<bool>("lastRowEmpty");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("target"); // -1: no move
        // A move goes to the neighbouring row, and a target outside 0 to lineCount - 1 is no move.
        QTest::newRow("first row up") << 0 << 3 << false << true << -1;
        QTest::newRow("middle row up") << 1 << 3 << false << true << 0;
        QTest::newRow("middle row down") << 1 << 3 << false << false << 2;
        QTest::newRow("last row down") << 2 << 3 << false << false << -1;
        // When the last row is the empty one after a final break, the row before it cannot move
        // down, although the empty row itself can move up.
        QTest::newRow("last row of text before the empty row down")
            << 1 << 3 << true << false << -1;
        QTest::newRow("the empty row after a final break up") << 2 << 3 << true << true << 1;
        QTest::newRow("single row") << 0 << 1 << false << false << -1;
        QTest::newRow("one line and its break") << 0 << 2 << true << false << -1;
        // Text that is only an empty row cannot move either way.
        QTest::newRow("empty text") << 0 << 1 << true << true << -1;
    }
    void lineMoveTarget()
    {
        QFETCH(int, target);
        const std::optional<int> moved =
            Zun::lineMoveTarget(ZUN_DATA(int, line), ZUN_DATA(int, lineCount),
                                ZUN_DATA(bool, lastRowEmpty), ZUN_DATA(bool, up));
        // value_or(-1) maps the absence of a move onto the column's -1.
        QCOMPARE(moved.value_or(-1), target);
    }
};

ZUN_TEST(TestEditOperations)
#include "tst_editoperations.moc"
