// Bookmarks in the editor's gutter and their line in the project's bookmark file; the jump
// to the next changed line.
#include "editor/ui/zunEditPage.h"
#include "zuntest.h"

#include <memory>

using namespace Zun;

namespace {

std::unique_ptr<TZunEdit> editorWithLines(int count)
{
    auto e = std::make_unique<TZunEdit>();
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    e->setText(lines.join(u'\n'));
    return e;
}

// Gives "" when there are no bookmarks. Otherwise it lists entries in the order bookmarks()
// returns them, which the "listed by number" row expects to be ascending.
QString marks(const TZunEdit& e)
{
    QStringList out;
    for (const Bookmark& m : e.bookmarks())
        out << QStringLiteral("%1@%2").arg(m.number).arg(m.line);
    return out.join(u' ');
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable file yields "<missing>" rather than an empty array, so a lost file cannot
    // compare equal to an empty expectation.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestBookmarks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void settingAndClearing_data()
    {
        QTest::addColumn<QString>("steps"); // "number@line" sets, "-number" clears
        QTest::addColumn<QString>("expected");
        // setBookmark takes the number, a column and a 1-based line. Setting a number again moves
        // it instead of adding a second entry.
        QTest::newRow("a second place moves the bookmark") << "3@2 3@5"
                                                           << "3@5";
        QTest::newRow("a line keeps one bookmark") << "5@4 2@4"
                                                   << "2@4";
        QTest::newRow("cleared") << "1@2 4@3 -1"
                                 << "4@3";
        QTest::newRow("beyond the last line ignored") << "1@2 1@11 2@0"
                                                      << "1@2";
        QTest::newRow("number above 9 ignored") << "10@2"
                                                << "";
        QTest::newRow("listed by number") << "9@1 0@8"
                                          << "0@8 9@1";
    }
    void settingAndClearing()
    {
        QFETCH(QString, steps);
        auto e = editorWithLines(10);
        for (const QString& step : steps.split(u' ')) {
            if (step.startsWith(u'-'))
                e->clearBookmark(step.mid(1).toInt());
            else
                e->setBookmark(step.section(u'@', 0, 0).toInt(), 1, step.section(u'@', 1).toInt());
        }
        QCOMPARE(marks(*e), ZUN_DATA(QString, expected));
    }

    void goingToABookmark()
    {
        auto e = editorWithLines(10);
        e->setBookmark(3, 1, 7);
        e->setCursorPosition(0, 2);
        QVERIFY(!e->gotoBookmark(4));
        QCOMPARE(e->caretLine(), 1);
        QVERIFY(e->gotoBookmark(3));
        QCOMPARE(e->caretLine(), 7);
        // The jump restores the column stored by setBookmark, here 1.
        QCOMPARE(e->caretColumn(), 1);
    }

    void savingToTheProjectFile_data()
    {
        QTest::addColumn<int>("itemNo");
        QTest::addColumn<QByteArray>("after");
        // The project file's line at index itemNo is replaced. Index 4 is "old". The CRLF endings
        // and all other lines are kept.
        QTest::newRow("item 4, other lines unchanged")
            << 4 << QByteArray("r\r\n1,1,\r\n\r\n\r\n12,0,40,3,\r\nlast\r\n");
        // Item 0 means the document is not linked, so the file is left untouched.
        QTest::newRow("an unlinked document writes nothing")
            << 0 << QByteArray("r\r\n1,1,\r\n\r\n\r\nold\r\nlast\r\n");
        // Index 9 lies past the file's six lines, so nothing is rewritten.
        QTest::newRow("too few lines: left as it is")
            << 9 << QByteArray("r\r\n1,1,\r\n\r\n\r\nold\r\nlast\r\n");
    }
    void savingToTheProjectFile()
    {
        QFETCH(int, itemNo);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.zbk"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("r\r\n1,1,\r\n\r\n\r\nold\r\nlast\r\n");
        }
        auto e = editorWithLines(50);
        e->doc().linkToProject(itemNo, path);
        e->setBookmark(0, 1, 12);
        e->setBookmark(3, 1, 40);
        e->procSaveBookmarks();
        // BookmarkText is built in every row, even when nothing is written. Each bookmark adds
        // "line,number," in ascending order of number: 12,0 then 40,3.
        QCOMPARE(e->BookmarkText, QStringLiteral("12,0,40,3,"));
        QCOMPARE(readAll(path), ZUN_DATA(QByteArray, after));
    }

    void restoringFromTheProjectFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.zbk"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\r\n\r\n5,1,99,7,9,2\r\n");
        }
        auto e = editorWithLines(20);
        e->setBookmark(4, 1, 15);
        e->doc().linkToProject(2, path);
        // A different item, or a path that differs only in case, returns false and leaves the
        // existing bookmark alone.
        QVERIFY(!e->procRestoreBookmarks(1, path));
        QVERIFY(!e->procRestoreBookmarks(2, dir.filePath(QStringLiteral("P.zbk"))));
        QCOMPARE(marks(*e), QStringLiteral("4@15"));
        QVERIFY(e->procRestoreBookmarks(2, path));
        // The pair beyond the text is skipped; the last pair needs no closing comma; a
        // bookmark the line does not name stays.
        QCOMPARE(marks(*e), QStringLiteral("1@5 2@9 4@15"));
    }

    void nextChangedLine_data()
    {
        QTest::addColumn<QList<int>>("edited"); // 0-based lines typed on after loading
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("expected");
        QTest::newRow("only the last line, from line 1") << QList<int>{9} << 0 << 9;
        QTest::newRow("the next one after the caret") << QList<int>{2, 5, 7} << 5 << 7;
        QTest::newRow("round to the start") << QList<int>{2, 5} << 6 << 2;
        QTest::newRow("the caret on the only changed line stays") << QList<int>{4} << 4 << 4;
        QTest::newRow("nothing changed") << QList<int>{} << 3 << 3;
    }
    void nextChangedLine()
    {
        QFETCH(QList<int>, edited);
        QFETCH(int, caret);
        auto e = editorWithLines(10);
        // Typing one letter marks the line as changed. changedLines(false) returns 0-based rows,
        // so each edited list must be in ascending order.
        for (const int line : edited) {
            e->setCursorPosition(line, 0);
            QTest::keyClicks(e.get(), "x");
        }
        QCOMPARE(e->changedLines(false), edited);
        e->setCursorPosition(caret, 0);
        e->jumpToNextChangedLine();
        // caretLine is 1-based, hence the minus one. For edited {2,5} with the caret on 6, nothing
        // follows, so the search wraps round to 2. With nothing changed the caret stays on 3.
        QCOMPARE(e->caretLine() - 1, ZUN_DATA(int, expected));
    }
};

ZUN_TEST(TestBookmarks)
#include "tst_bookmarks.moc"
