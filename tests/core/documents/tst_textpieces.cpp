// A load that hands out the text in pieces read again from the file: the pieces must give
// back the file byte for byte, never cut a character or a CR LF, and stop when the file is
// no longer the one the load checked.
#include "documents/core/document.h"
#include "documents/core/softbreaks.h"
#include "documents/core/textpieces.h"
#include "zuntest.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Zun;

Q_DECLARE_METATYPE(Zun::TextDelivery)

namespace {
void writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = {})
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | mode));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Lines of the given text up to about size bytes.
QByteArray lines(const QByteArray& line, qsizetype size)
{
    QByteArray out;
    out.reserve(size + line.size());
    while (out.size() < size)
        out += line;
    return out;
}

// Reads every piece; splitCrLf tells whether one ended between a CR and its LF, rows
// whether one wanted rows.
QByteArray readAll(TextPieces& pieces, bool* splitCrLf = nullptr, bool* rows = nullptr)
{
    QByteArray all;
    for (QByteArray piece = pieces.next(); !piece.isEmpty(); piece = pieces.next()) {
        if (splitCrLf && all.endsWith('\r') && piece.startsWith('\n'))
            *splitCrLf = true;
        if (rows)
            *rows = *rows || pieces.pieceWantsRows();
        all += piece;
    }
    return all;
}
} // namespace

class TestTextPieces : public QObject {
    Q_OBJECT
private slots:
    // Whether the load hands out pieces, and that the pieces are the file.
    void loadHandsOutPieces_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("pieces");
        QTest::addColumn<bool>("rows");
        const qsizetype big = TextPieces::PieceBytes * 2 + 12345;
        QTest::newRow("ascii over three pieces")
            << lines("int x = 1; // note\n", big) << true << false;
        // 3-byte characters: a cut at a fixed size would split one.
        QTest::newRow("japanese over pieces")
            << lines("日本語の文章です。\n", big) << true << false;
        QTest::newRow("cr lf over pieces") << lines("abc\r\n", big) << true << false;
        QTest::newRow("cr only over pieces") << lines("ab\r", big) << true << false;
        QTest::newRow("small") << QByteArray("a\nb") << true << false;
        QTest::newRow("empty") << QByteArray() << true << false;
        // A piece without a line break ends after an ASCII byte, never between CR and LF.
        QTest::newRow("cr lf across a piece's end")
            << QByteArray(TextPieces::PieceBytes - 1, 'a') + "\r\nend\n"
            << true << true;
        // Whether rows are wanted is known from the whole text.
        QTest::newRow("long line") << QByteArray(2 << 20, 'a') << true << true;
        QTest::newRow("long line, a lone cr elsewhere")
            << QByteArray(2 << 20, 'a') + "\nb\rc" << true << false;
        // Not the file's bytes once decoded: the text comes whole.
        QTest::newRow("mark") << QByteArray("\xEF\xBB\xBF"
                                            "a\n")
                              << false << false;
        QTest::newRow("shift_jis") << QByteArray("\x93\xfa\x96\x7b\x8c\xea\n") << false << false;
        QTest::newRow("invalid") << QByteArray("a\xff\n") << false << false;
    }
    void loadHandsOutPieces()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.txt"));
        writeFile(path, bytes);
        Document whole;
        const LoadOutcome expected = whole.load(path, QStringLiteral("ja_JP.UTF-8"));
        QVERIFY(expected.ok() && !expected.pieces);
        Document doc;
        LoadOutcome r = doc.load(path, QStringLiteral("ja_JP.UTF-8"), kMaxEditorTextBytes,
                                 TextDelivery::Pieces);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(bool(r.pieces), ZUN_DATA(bool, pieces));
        QCOMPARE(doc.encodingName(), whole.encodingName());
        QCOMPARE(doc.lineEndingName(), whole.lineEndingName());
        if (!r.pieces) {
            QCOMPARE(r.text, expected.text);
            return;
        }
        QVERIFY(r.text.isEmpty());
        QCOMPARE(r.pieces->size(), bytes.size());
        QCOMPARE(r.pieces->wantsRows(), ZUN_DATA(bool, rows));
        bool splitCrLf = false;
        const QByteArray all = readAll(*r.pieces, &splitCrLf);
        QVERIFY(!r.pieces->failed());
        QVERIFY(!splitCrLf);
        QVERIFY(all == bytes);
    }

    // Read as it comes, the file is read once: the pieces learn what a load that looked at
    // the whole text first would have, or stop where that load would have read the text
    // another way.
    void readingAsItComesLearnsWhatTheLoadWould_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<bool>("rows");
        const qsizetype big = TextPieces::PieceBytes * 2 + 12345;
        const QByteArray longLine = QByteArray(SoftBreakLimits{}.lineBytes + 1, 'a') + "\n";
        const QByteArray lf = lines("int x = 1; // note\n", big);
        const QByteArray crlf = lines("日本語の文章です。\r\n", big);
        QTest::newRow("lf over pieces") << lf << true << false;
        QTest::newRow("crlf over pieces") << crlf << true << false;
        QTest::newRow("cr only") << lines("ab\r", 1000) << true << false;
        QTest::newRow("no line break") << QByteArray("abc") << true << false;
        // Each piece on its own has one kind of break: the mix is between pieces.
        QTest::newRow("crlf, then lf in a later piece")
            << crlf + lines("b\n", TextPieces::PieceBytes) << true << false;
        QTest::newRow("lf, then a lone cr in a later piece") << lf + "a\rb\n" << true << false;
        QTest::newRow("crlf ending in a lone cr") << crlf + "end\r" << true << false;
        // Rows where a piece has a long line; a CR of the file's own forbids them (rows
        // are not asked about a reading that fails).
        QTest::newRow("long line in a later piece") << lf + longLine << true << true;
        QTest::newRow("line longer than a piece")
            << lf + QByteArray(TextPieces::PieceBytes * 2, 'a') + "\n" + lf << true << true;
        QTest::newRow("long line, a crlf elsewhere") << crlf + longLine << true << true;
        QTest::newRow("long line, then a lone cr in a later piece") << longLine + lf + "a\rb\n"
                                                                    << false << false;
        QTest::newRow("lone cr, then a long line in a later piece")
            << "a\rb\n" + lf + longLine << false << false;
        QTest::newRow("lone cr at the end after a long line")
            << longLine + lf + "end\r" << false << false;
        // What the guess looks at first, and what the editor would show in another way.
        QTest::newRow("mark") << QByteArray("\xEF\xBB\xBF") + lf << false << false;
        QTest::newRow("directive")
            << QByteArray("{%Encoding cp932}\n") + lines("abc\n", 100) << false << false;
        QTest::newRow("nul at the start") << QByteArray("a\0b\0c\0\n\0", 8) + lf << false << false;
        // A text of CRs alone with a long line is shown with LFs.
        QTest::newRow("cr only over pieces") << lines("ab\r", big) << false << false;
        QTest::newRow("cr only with a long line")
            << lines("ab\r", 1000) + QByteArray(SoftBreakLimits{}.lineBytes + 1, 'a') << false
            << false;
        QTest::newRow("escape in a later piece") << lf + "\x1B$B$\"\x1B(B\n" << false << false;
        QTest::newRow("not utf-8 in a later piece") << lf + "\x93\xfa\x96\x7b\n" << false << false;
        QTest::newRow("shift_jis") << QByteArray("\x93\xfa\x96\x7b\x8c\xea\n") << false << false;
    }
    void readingAsItComesLearnsWhatTheLoadWould()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.txt"));
        writeFile(path, bytes);
        const QString locale = QStringLiteral("ja_JP.UTF-8");
        Document careful;
        QVERIFY(careful.load(path, locale).ok());
        Document doc;
        LoadOutcome r = doc.load(path, locale, kMaxEditorTextBytes, TextDelivery::PiecesAsRead);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QVERIFY(r.pieces && r.text.isEmpty());
        bool rows = false;
        const QByteArray all = readAll(*r.pieces, nullptr, &rows);
        QCOMPARE(r.pieces->failed(), !ZUN_DATA(bool, plain));
        if (r.pieces->failed())
            return;
        QVERIFY(all == bytes);
        QCOMPARE(rows, ZUN_DATA(bool, rows));
        QCOMPARE(rows, wantsSoftBreaks(bytes));
        doc.piecesRead(*r.pieces);
        QCOMPARE(doc.encodingName(), careful.encodingName());
        QCOMPARE(doc.lineEndingName(), careful.lineEndingName());
        QCOMPARE(doc.lossy().mixedLineEndings, careful.lossy().mixedLineEndings);
        QCOMPARE(doc.lossy().invalidBytes, 0);
        QCOMPARE(doc.loadedFile().hash, careful.loadedFile().hash);
        QCOMPARE(doc.loadedFile().size, careful.loadedFile().size);
        QCOMPARE(doc.loadedFile().stamp, careful.loadedFile().stamp);
        QCOMPARE(doc.fileStamp(), careful.fileStamp());
    }

    // An empty file says nothing about its encoding: read as it comes, it is loaded the
    // careful way, which keeps the document's encoding.
    void emptyFileAsItComesKeepsEncoding()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.txt"));
        writeFile(path, QByteArray());
        Document doc;
        doc.setEncoding(QStringLiteral("cp932"));
        LoadOutcome r = doc.load(path, QStringLiteral("ja_JP.UTF-8"), kMaxEditorTextBytes,
                                 TextDelivery::PiecesAsRead);
        QVERIFY(r.ok());
        QCOMPARE(r.pieces->reading(), TextPieces::Reading::Checked);
        QCOMPARE(doc.encodingName(), encodingNameFor(u"cp932"));
    }

    // A reading given up after its first piece ends its reader, which waits with pieces
    // read ahead, and the next reading of the same file reads it whole.
    void abandonedReadingEnds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.txt"));
        const QByteArray bytes =
            lines("line of text\n", TextPieces::PieceBytes * (TextPieces::ReadAhead + 3));
        writeFile(path, bytes);
        for (const TextDelivery d : {TextDelivery::Pieces, TextDelivery::PiecesAsRead}) {
            Document doc;
            LoadOutcome r = doc.load(path, QStringLiteral("C.UTF-8"), kMaxEditorTextBytes, d);
            QVERIFY(r.ok() && r.pieces);
            QVERIFY(!r.pieces->next().isEmpty());
            r.pieces.reset();
            r = doc.load(path, QStringLiteral("C.UTF-8"), kMaxEditorTextBytes, d);
            QVERIFY(r.ok() && r.pieces);
            QVERIFY(readAll(*r.pieces) == bytes);
            QVERIFY(!r.pieces->failed());
        }
    }

    // The file changed between the load and the reading of its pieces.
    void changedFileStops_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<TextDelivery>("delivery");
        for (const TextDelivery d : {TextDelivery::Pieces, TextDelivery::PiecesAsRead}) {
            const char* as = d == TextDelivery::Pieces ? "" : ", read as it comes";
            QTest::addRow("appended%s", as) << "append" << d;
            QTest::addRow("cut short%s", as) << "truncate" << d;
            QTest::addRow("same size, new time%s", as) << "rewrite" << d;
            QTest::addRow("same size and time, not utf-8%s", as) << "invalid" << d;
        }
    }
    void changedFileStops()
    {
        QFETCH(QString, change);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.txt"));
        const QByteArray bytes = lines("line of text\n", TextPieces::PieceBytes + 1000);
        writeFile(path, bytes);
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        Document doc;
        LoadOutcome r = doc.load(path, QStringLiteral("C.UTF-8"), kMaxEditorTextBytes,
                                 ZUN_DATA(TextDelivery, delivery));
        QVERIFY(r.ok() && r.pieces);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (change == u"append") {
            f.seek(bytes.size());
            f.write("more\n");
        } else if (change == u"truncate") {
            f.resize(bytes.size() - 100);
        } else {
            f.seek(bytes.size() - 10);
            f.write(change == u"invalid" ? "\xff\xfe" : "XY");
        }
        f.close();
        if (change == u"invalid") {
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        } else if (change == u"rewrite") {
            const struct timespec times[2] = {before.st_atim,
                                              {before.st_mtim.tv_sec + 5, before.st_mtim.tv_nsec}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }
        readAll(*r.pieces);
        QVERIFY(r.pieces->failed());
        QVERIFY(r.pieces->next().isEmpty());
    }
};

ZUN_TEST(TestTextPieces)
#include "tst_textpieces.moc"
