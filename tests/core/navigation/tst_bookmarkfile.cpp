// The project's bookmark file: the pairs text and the replacement of one item's line.
#include "navigation/core/bookmarkfile.h"
#include "zuntest.h"

using namespace Zun;

// Registering BookmarkFileStatus as a metatype lets it serve as a column type in the data table
// below and be fetched again in replaceLine.
Q_DECLARE_METATYPE(BookmarkFileStatus)

namespace {

// Returns the marker "<missing>" when the file cannot be opened, so a deleted file fails the
// comparison instead of passing as the empty file that the "empty file" row expects.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Opens without QIODevice::Text, so the bytes reach the disk untranslated and the LF-only and CR
// LF rows are really tested.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestBookmarkFile : public QObject {
    Q_OBJECT
private slots:
    void pairs_data()
    {
        QTest::addColumn<QString>("text");
        // An empty string stands for no pairs at all.
        QTest::addColumn<QString>("marks"); // "line:number ..."
        QTest::newRow("two pairs") << "12,0,40,3,"
                                   << "12:0 40:3";
        QTest::newRow("last pair without its comma") << "5,1,9,2"
                                                     << "5:1 9:2";
        QTest::newRow("empty line") << ""
                                    << "";
        // Reading stops at the first bad field: "7,3" after the "x" is valid but is not read, so
        // only "5:1" remains.
        QTest::newRow("bad number ends the reading") << "5,1,x,2,7,3,"
                                                     << "5:1";
        QTest::newRow("empty field ends the reading") << ",1,5,2,"
                                                      << "";
        // A line number with no following number gives no pair.
        QTest::newRow("line without a number") << "5,"
                                               << "";
        QTest::newRow("trailing blanks in the file") << "5,1, "
                                                     << "5:1";
    }
    void pairs()
    {
        QFETCH(QString, text);
        QStringList got;
        const QList<Bookmark> marks = parseBookmarkLine(text);
        for (const Bookmark& m : marks)
            got << QStringLiteral("%1:%2").arg(m.line).arg(m.number);
        QCOMPARE(got.join(u' '), ZUN_DATA(QString, marks));
        // Only this row can be read back unchanged, since bookmarkText writes every pair with a
        // trailing comma; "5,1,9,2" would come back as "5,1,9,2,".
        if (QTest::currentDataTag() == QLatin1String("two pairs"))
            QCOMPARE(bookmarkText(marks), text);
    }

    void replaceLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("itemNo");
        QTest::addColumn<BookmarkFileStatus>("status");
        QTest::addColumn<QByteArray>("after");
        // Six CR LF lines counted from 0: "1,0,", "", "2,1,", "", "old", "9,9,"; item 4 is "old",
        // and blank lines count as lines.
        const QByteArray five("1,0,\r\n\r\n2,1,\r\n\r\nold\r\n9,9,\r\n");
        QTest::newRow("item 4 of six lines, the others unchanged")
            << five << 4 << BookmarkFileStatus::Done
            << QByteArray("1,0,\r\n\r\n2,1,\r\n\r\n12,0,40,3,\r\n9,9,\r\n");
        // The replaced last line gets a CR LF even though the original had none.
        QTest::newRow("the last line, without a final break")
            << QByteArray("a\r\nb") << 1 << BookmarkFileStatus::Done
            << QByteArray("a\r\n12,0,40,3,\r\n");
        // Every line is written back with CR LF, not only the replaced one.
        QTest::newRow("LF lines come back as CR LF")
            << QByteArray("a\nb\nc\n") << 2 << BookmarkFileStatus::Done
            << QByteArray("a\r\nb\r\n12,0,40,3,\r\n");
        // Item 4 needs at least five lines; with two, the status is TooFewLines and the bytes stay
        // untouched.
        QTest::newRow("too few lines: left as it is")
            << QByteArray("a\r\nb\r\n") << 4 << BookmarkFileStatus::TooFewLines
            << QByteArray("a\r\nb\r\n");
        QTest::newRow("unlinked document writes nothing, not even line 0")
            << five << 0 << BookmarkFileStatus::NotLinked << five;
        QTest::newRow("empty file")
            << QByteArray() << 1 << BookmarkFileStatus::TooFewLines << QByteArray();
    }
    void replaceLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, itemNo);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.zbk"));
        writeAll(path, before);
        const BookmarkFileResult r = writeBookmarkLine(path, itemNo, QStringLiteral("12,0,40,3,"));
        QCOMPARE(r.status, ZUN_DATA(BookmarkFileStatus, status));
        QCOMPARE(readAll(path), ZUN_DATA(QByteArray, after));
        if (r.status == BookmarkFileStatus::Done)
            QCOMPARE(readBookmarkLine(path, itemNo).text, QStringLiteral("12,0,40,3,"));
        // Whatever the status, the folder must hold only p.zbk afterwards: no backup or temporary
        // file may be left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.zbk")});
    }

    void missingFileIsNeverCreated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.zbk"));
        // A missing file is reported as NoFile by both the writer and the reader, and neither
        // creates it.
        QCOMPARE(writeBookmarkLine(path, 1, QStringLiteral("1,0,")).status,
                 BookmarkFileStatus::NoFile);
        QCOMPARE(readBookmarkLine(path, 1).status, BookmarkFileStatus::NoFile);
        QVERIFY(!QFile::exists(path));
    }
};

ZUN_TEST(TestBookmarkFile)
#include "tst_bookmarkfile.moc"
