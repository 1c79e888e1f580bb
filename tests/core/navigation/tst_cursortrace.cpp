// The cursor trace: entry format, recording and the filtered walk.
#include "navigation/core/cursortrace.h"
#include "zuntest.h"

using namespace Zun;

class TestCursorTrace : public QObject {
    Q_OBJECT
private slots:
    void parseEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("kind");
        QTest::newRow("plain") << "/home/u/a.txt,3,12,0" << true << "/home/u/a.txt" << 3 << 12 << 0;
        // The last three fields are read from the end, so every comma before them belongs to the
        // path.
        QTest::newRow("path holding commas")
            << "/tmp/a,b,c/x,y.pas,1,200,2" << true << "/tmp/a,b,c/x,y.pas" << 1 << 200 << 2;
        QTest::newRow("windows path")
            << "C:\\src\\u.pas,5,6,1" << true << "C:\\src\\u.pas" << 5 << 6 << 1;
        // An empty path is still a valid entry; the walk below treats it as a new document.
        QTest::newRow("empty path") << ",1,1,0" << true << "" << 1 << 1 << 0;
        // Only the last digit of the kind field counts: "12" gives kind 2.
        QTest::newRow("kind is the last digit") << "/a,1,1,12" << true << "/a" << 1 << 1 << 2;
        QTest::newRow("three fields") << "/a,1,1" << false << "" << 0 << 0 << 0;
        // A fourth field that is empty makes the whole entry invalid.
        QTest::newRow("nothing after the third comma") << "/a,1,1," << false << "" << 0 << 0 << 0;
        QTest::newRow("column not a number") << "/a,x,1,0" << false << "" << 0 << 0 << 0;
        QTest::newRow("kind not a digit") << "/a,1,1,k" << false << "" << 0 << 0 << 0;
        QTest::newRow("empty") << "" << false << "" << 0 << 0 << 0;
    }
    void parseEntries()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const auto entry = parseTraceEntry(text);
        QCOMPARE(entry.has_value(), ok);
        if (!ok)
            return;
        QCOMPARE(entry->path, ZUN_DATA(QString, path));
        QCOMPARE(entry->column, ZUN_DATA(int, column));
        QCOMPARE(entry->line, ZUN_DATA(int, line));
        QCOMPARE(entry->kind, ZUN_DATA(int, kind));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("same");
        // Only the file name is compared, without the folder, and ASCII letters compare without
        // case.
        QTest::newRow("other folder, other case") << "/a/x.txt"
                                                  << "X.TXT" << true;
        QTest::newRow("backslash path") << "C:\\a\\x.txt"
                                        << "x.txt" << true;
        QTest::newRow("other name") << "/a/x.txt"
                                    << "y.txt" << false;
        // Case folding covers ASCII only, so "Ä" and "ä" differ.
        QTest::newRow("non-ASCII letters keep their case") << "/a/Ä.txt"
                                                           << "ä.txt" << false;
        QTest::newRow("empty path matches nothing") << ""
                                                    << "x.txt" << false;
    }
    void fileNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, caption);
        QCOMPARE(sameTraceFileName(path, caption), ZUN_DATA(bool, same));
    }

    void recording()
    {
        QStringList list;
        int index = 0;
        // The last argument is the limit; with 0 nothing is recorded.
        addTraceEntry(list, index, QStringLiteral("/a/x.txt"), 1, 1, 0, 0);
        QVERIFY(list.isEmpty());

        addTraceEntry(list, index, QStringLiteral("/a/x.txt"), 1, 1, 0, 5);
        // Repeating the last entry, including with only its case changed, adds nothing.
        addTraceEntry(list, index, QStringLiteral("/a/x.txt"), 1, 1, 0, 5);
        addTraceEntry(list, index, QStringLiteral("/A/X.TXT"), 1, 1, 0, 5);
        QCOMPARE(list, QStringList{QStringLiteral("/a/x.txt,1,1,0")});
        // A different kind makes a new entry, and index moves to it.
        addTraceEntry(list, index, QStringLiteral("/a/x.txt"), 1, 1, 1, 5);
        QCOMPARE(list.size(), 2);
        QCOMPARE(index, 1);

        // A limit below the list's length removes one old entry per new one.
        list = QStringList{"a,1,1,0", "b,1,1,0", "c,1,1,0", "d,1,1,0"};
        addTraceEntry(list, index, QStringLiteral("e"), 1, 1, 0, 2);
        QCOMPARE(list, (QStringList{"b,1,1,0", "c,1,1,0", "d,1,1,0", "e,1,1,0"}));
        // The list stays four long and index points at the new last entry.
        QCOMPARE(index, 3);
    }

    void walking_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("backSteps");    // entries reached walking back from the end
        QTest::addColumn<QString>("forwardSteps"); // then walking forward again
        // Entries: 0 a mouse, 1 b key, 2 unparsable, 3 new document (empty path), 4 c event,
        // 5 d mouse, 6 closed document, 7 e key.
        QTest::newRow("all kinds") << 3 << "d c b a"
                                   << "b c d e";
        QTest::newRow("mouse only") << 0 << "d a"
                                    << "d";
        // The forward walk reaches "b" again, so a backward walk that finds nothing more does not
        // leave index on the last entry it reached.
        QTest::newRow("key only") << 1 << "b"
                                  << "b e";
        QTest::newRow("event only") << 2 << "c"
                                    << "c";
    }
    void walking()
    {
        QFETCH(int, filter);
        const QStringList list{
            "/p/a.txt,1,1,0", "/p/b.txt,1,2,1", "/p/b.txt,x,2,1",    ",1,1,0",
            "/p/c.txt,1,3,2", "/p/d.txt,1,4,0", "/p/gone.txt,1,5,0", "/p/e.txt,1,6,1"};
        int index = int(list.size()) - 1;
        // One check per kind, 0 to 2, plus a fourth.
        const std::array<bool, 4> checks = traceFilterAfterChoosing(filter);
        const QStringList open{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"};
        QStringList reached;
        auto reach = [&](const TraceEntry& e) {
            for (const QString& caption : open) {
                if (sameTraceFileName(e.path, caption)) {
                    reached << caption.left(1);
                    return true;
                }
            }
            return false;
        };
        // walkTrace returns false once no further entry passes both the filter and reach.
        while (walkTrace(list, index, true, checks, reach)) {
        }
        QCOMPARE(reached.join(u' '), ZUN_DATA(QString, backSteps));
        reached.clear();
        while (walkTrace(list, index, false, checks, reach)) {
        }
        QCOMPARE(reached.join(u' '), ZUN_DATA(QString, forwardSteps));
    }

    void filterChoice()
    {
        QCOMPARE(traceFilterAfterChoosing(0), (std::array<bool, 4>{true, false, false, false}));
        QCOMPARE(traceFilterAfterChoosing(2), (std::array<bool, 4>{false, false, true, false}));
        // Choosing 3 turns on all four checks, while 0 and 2 turn on their own kind only.
        QCOMPARE(traceFilterAfterChoosing(3), (std::array<bool, 4>{true, true, true, true}));
    }

    void emptyListDoesNotWalk()
    {
        int index = 0;
        // On an empty list both directions return false, even with a reach that accepts anything,
        // and index stays 0.
        QVERIFY(
            !walkTrace({}, index, true, traceFilterAfterChoosing(3), [](auto&) { return true; }));
        QVERIFY(
            !walkTrace({}, index, false, traceFilterAfterChoosing(3), [](auto&) { return true; }));
        QCOMPARE(index, 0);
    }
};

ZUN_TEST(TestCursorTrace)
#include "tst_cursortrace.moc"
