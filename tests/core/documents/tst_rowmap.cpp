#include "documents/core/rowmap.h"

#include "zuntest.h"

using Zun::RowMap;

namespace {

// The rows an editor makes of a text: a row ends after an LF, a CR LF or a CR alone.
std::vector<qsizetype> rowStarts(const QByteArray& text)
{
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        if (text[i] == '\r' || text[i] == '\n')
            starts.push_back(i + 1);
    }
    return starts;
}

qsizetype rowOf(const QByteArray& text, qsizetype pos)
{
    const auto starts = rowStarts(text);
    return qsizetype(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
}

bool continuesRow(const QByteArray& text, qsizetype row)
{
    const auto starts = rowStarts(text);
    if (row <= 0 || row >= qsizetype(starts.size()))
        return false;
    const qsizetype end = starts[size_t(row)] - 1;
    return text[end] == '\r';
}

QList<qsizetype> continuations(const RowMap& map, qsizetype rows)
{
    QList<qsizetype> out;
    for (qsizetype row = 0; row < rows; ++row)
        if (map.continuesLine(row))
            out << row;
    return out;
}

} // namespace

class TestRowMap : public QObject {
    Q_OBJECT

private slots:
    // "|" in the text is a display break (a CR alone).
    void lookUps_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<qsizetype>>("lineOfRow");
        QTest::addColumn<QList<qsizetype>>("firstRowOfLine");
        QTest::newRow("no breaks")
            << QByteArray("a\nb\nc") << QList<qsizetype>{0, 1, 2} << QList<qsizetype>{0, 1, 2};
        QTest::newRow("first line in three rows")
            << QByteArray("aa|bb|cc\nd\n") << QList<qsizetype>{0, 0, 0, 1, 2}
            << QList<qsizetype>{0, 3, 4};
        QTest::newRow("last line in rows, no final break")
            << QByteArray("a\nbb|cc") << QList<qsizetype>{0, 1, 1} << QList<qsizetype>{0, 1};
        QTest::newRow("CR LF lines between long ones")
            << QByteArray("a|b\r\nc\r\nd|e|f\r\n") << QList<qsizetype>{0, 0, 1, 2, 2, 2, 3}
            << QList<qsizetype>{0, 2, 3, 6};
        QTest::newRow("break at the very end")
            << QByteArray("ab|") << QList<qsizetype>{0, 0} << QList<qsizetype>{0};
        QTest::newRow("empty text") << QByteArray() << QList<qsizetype>{0} << QList<qsizetype>{0};
    }
    void lookUps()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<qsizetype>, lineOfRow);
        QFETCH(QList<qsizetype>, firstRowOfLine);
        text.replace('|', '\r');
        RowMap map;
        map.build(text);
        const qsizetype rows = qsizetype(rowStarts(text).size());
        QCOMPARE(rows, lineOfRow.size());
        for (qsizetype row = 0; row < rows; ++row)
            QCOMPARE(map.lineOfRow(row), lineOfRow[row]);
        for (qsizetype line = 0; line < firstRowOfLine.size(); ++line) {
            QCOMPARE(map.firstRowOfLine(line), firstRowOfLine[line]);
            const qsizetype next =
                line + 1 < firstRowOfLine.size() ? firstRowOfLine[line + 1] : rows;
            QCOMPARE(map.lastRowOfLine(line, rows), next - 1);
        }
        QCOMPARE(map.lineCount(rows), firstRowOfLine.size());
    }

    // An edit settled row by row leaves the map a full look at the new text would give,
    // also where a CR and an LF meet or part at the edit's edges.
    void editsSettleLikeABuild_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QByteArray>("inserted");
        const QByteArray three("aa|bb|cc\ndd|ee\nff");
        QTest::newRow("typing inside a row") << three << 1 << 0 << QByteArray("x");
        QTest::newRow("line break typed inside a row") << three << 4 << 0 << QByteArray("\n");
        QTest::newRow("display break taken out") << three << 2 << 1 << QByteArray();
        QTest::newRow("line break taken out, lines join") << three << 8 << 1 << QByteArray();
        QTest::newRow("LF typed after a display break makes it a line break")
            << three << 3 << 0 << QByteArray("\n");
        QTest::newRow("text between CR and LF parts them")
            << QByteArray("ab\r\ncd|ef") << 3 << 0 << QByteArray("x");
        QTest::newRow("deletion brings a CR and an LF together")
            << QByteArray("ab|x\ncd|ef") << 3 << 1 << QByteArray();
        QTest::newRow("paste of a text in rows") << three << 12 << 0 << QByteArray("p|q|r\ns|t\n");
        QTest::newRow("rows replaced across lines") << three << 1 << 12 << QByteArray("z|z");
        QTest::newRow("everything deleted") << three << 0 << int(three.size()) << QByteArray();
        QTest::newRow("at the very end") << three << int(three.size()) << 0 << QByteArray("\ng|h");
    }
    void editsSettleLikeABuild()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, at);
        QFETCH(int, removed);
        QFETCH(QByteArray, inserted);
        text.replace('|', '\r');
        inserted.replace('|', '\r');
        RowMap map;
        map.build(text);
        // A replacement comes as a deletion, then an insertion, each announced before
        // it is made, and every view of the document announces it.
        auto apply = [&](qsizetype removeLength, const QByteArray& insert) {
            const qsizetype rows = qsizetype(rowStarts(text).size());
            const qsizetype after = text.size() - removeLength + insert.size();
            const auto change = RowMap::change(rowOf(text, at), rowOf(text, at + removeLength),
                                               rows, text.size(), after);
            QVERIFY(map.expect(change));
            QVERIFY(!map.expect(change));
            text.remove(at, removeLength);
            text.insert(at, insert);
            map.settle(text.size(), qsizetype(rowStarts(text).size()),
                       [&](qsizetype row) { return continuesRow(text, row); });
            QVERIFY(!map.hasPending());
        };
        if (removed > 0)
            apply(removed, QByteArray());
        if (!inserted.isEmpty())
            apply(0, inserted);
        QVERIFY(map.isBuilt());
        RowMap fresh;
        fresh.build(text);
        const qsizetype rows = qsizetype(rowStarts(text).size());
        QCOMPARE(continuations(map, rows + 2), continuations(fresh, rows + 2));
        QCOMPARE(map.lineCount(rows), fresh.lineCount(rows));
    }

    // A change the editor made without announcing it leaves the map unbuilt rather than
    // wrong; an announced change not made yet is not settled.
    void unannouncedChange()
    {
        QByteArray text("aa\rbb\ncc");
        RowMap map;
        map.build(text);
        QVERIFY(map.expect(RowMap::change(0, 0, 2, text.size(), text.size() + 1)));
        map.settle(text.size(), 2, [](qsizetype) { return false; });
        QVERIFY(map.hasPending());
        QCOMPARE(map.continuationCount(), qsizetype(1));
        map.settle(text.size() + 5, 2, [](qsizetype) { return false; });
        QVERIFY(!map.isBuilt());
    }

    // A hundred lines of a megabyte: the map is built in one pass and edits near the top
    // shift, never rescan.
    void largeText()
    {
        QByteArray line(1 << 20, 'x');
        for (qsizetype at = 2048; at < line.size(); at += 2048)
            line[at] = '\r';
        line += '\n';
        QByteArray text;
        for (int i = 0; i < 100; ++i)
            text += line;
        RowMap map;
        map.build(text);
        const qsizetype rows = qsizetype(map.continuationCount()) + 101;
        QCOMPARE(map.lineCount(rows), qsizetype(101));
        QCOMPARE(map.lineOfRow(rows - 2), qsizetype(99));
        QCOMPARE(map.firstRowOfLine(99), qsizetype(99 * 512));
        // A line break typed into the first row: one row more, every row below shifts.
        map.replaceRows(0, 2, 3, {2});
        QCOMPARE(map.lineCount(rows + 1), qsizetype(102));
        QCOMPARE(map.lineOfRow(rows - 1), qsizetype(100));
    }
};

ZUN_TEST(TestRowMap)
#include "tst_rowmap.moc"
