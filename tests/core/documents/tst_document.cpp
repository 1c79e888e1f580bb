// The file state of a document: what a load records, what is refused before reading,
// what a write changes.
#include "documents/core/document.h"
#include "documents/core/filehash.h"
#include "platform/systemerror.h"
#include "zuntest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Zun;

namespace {
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

class TestDocument : public QObject {
    Q_OBJECT
private slots:
    void loadRecordsTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("lineEnding");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<qsizetype>("invalid");
        QTest::newRow("utf8") << "a.txt" << QByteArray("a\nb\n") << "UTF8" << "LF" << false << qsizetype(0);
        // An empty file says nothing about its encoding: a document keeps "UTF8".
        QTest::newRow("empty") << "e.txt" << QByteArray() << "UTF8" << "NONE" << false << qsizetype(0);
        QTest::newRow("hidden is read-only") << ".h" << QByteArray("x\r\n") << "UTF8" << "CRLF" << true << qsizetype(0);
        QTest::newRow("ucs2 with a lone surrogate")
            << "u.txt" << QByteArray("\xFF\xFE" "a\0\x00\xD8\n\0", 8) << "UCS2LE" << "LF" << false
            << qsizetype(2);
    }
    void loadRecordsTheFile()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        writeFile(path, ZUN_DATA(QByteArray, bytes));
        Document doc;
        const LoadOutcome r = doc.load(path, QStringLiteral("C.UTF-8"));
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(doc.fileName(), path);
        QCOMPARE(doc.encodingName(), ZUN_DATA(QString, encoding));
        QCOMPARE(doc.lineEndingName(), ZUN_DATA(QString, lineEnding));
        QCOMPARE(doc.readOnly(), ZUN_DATA(bool, readOnly));
        QCOMPARE(doc.readOnlyText().isEmpty(), !doc.readOnly());
        QCOMPARE(doc.lossy().invalidBytes > 0, ZUN_DATA(qsizetype, invalid) > 0);
        QVERIFY(doc.isSaved());
        QVERIFY(doc.fileStamp() > 0);
        QVERIFY(!doc.changedOnDisk());
    }

    // Nothing but a regular file is read; what is refused leaves the document as it was.
    void refusedBeforeReading_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("missing") << "nothing" << int(LoadError::NotRegular) << kMaxEditorTextBytes;
        QTest::newRow("folder") << "folder" << int(LoadError::NotRegular) << kMaxEditorTextBytes;
        QTest::newRow("named pipe") << "pipe" << int(LoadError::NotRegular) << kMaxEditorTextBytes;
        QTest::newRow("link to a pipe") << "pipelink" << int(LoadError::NotRegular) << kMaxEditorTextBytes;
        QTest::newRow("larger than the editor") << "big.txt" << int(LoadError::TooLarge) << qint64(99);
        // 60 bytes of Shift_JIS become 90 bytes of UTF-8.
        QTest::newRow("larger once decoded") << "sjis.txt" << int(LoadError::TooLarge) << qint64(80);
    }
    void refusedBeforeReading()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
        QVERIFY(QFile::link(dir.filePath("pipe"), dir.filePath("pipelink")));
        writeFile(dir.filePath("big.txt"), QByteArray(100, 'x'));
        QByteArray sjis;
        for (int i = 0; i < 30; ++i)
            sjis += "\x82\xA0"; // あ
        writeFile(dir.filePath("sjis.txt"), sjis);
        Document doc;
        const LoadOutcome r = doc.load(dir.filePath(name), QStringLiteral("ja_JP.UTF-8"),
                                       ZUN_DATA(qint64, limit));
        QCOMPARE(int(r.error), ZUN_DATA(int, error));
        QVERIFY(r.message.startsWith(QDir::toNativeSeparators(dir.filePath(name))));
        QVERIFY(doc.fileName().isEmpty());
        QCOMPARE(doc.encodingName(), QStringLiteral("UTF8"));
    }

    // The reason of a refused read is the system's text, the same source as a failed
    // save's. Root reads anything, so there the load runs as "nobody" in a child process.
    void unreadableFileGivesTheSystemReason()
    {
        QTemporaryDir dir;
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString path = dir.filePath("secret.txt");
        writeFile(path, "secret\n");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);
        const auto loadRefused = [&path] {
            Document doc;
            const LoadOutcome r = doc.load(path, QStringLiteral("C.UTF-8"));
            return r.error == LoadError::Unreadable &&
                   r.message.endsWith(systemErrorText(EACCES)) && doc.fileName().isEmpty();
        };
        if (::geteuid() != 0) {
            QVERIFY(loadRefused());
            return;
        }
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            ::_exit(loadRefused() ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // Text brought back from a recovery file is unsaved. Over a load of the same file it
    // keeps that load's stamp, so a later outside change is still noticed; under another
    // name (or after an untitled start) no stamp can say when the file was seen.
    void recoveredTextKeepsTheStampOfItsOwnFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("r.txt");
        writeFile(path, "one\n");
        Document loaded;
        QVERIFY(loaded.load(path).ok());
        const qint64 stamp = loaded.fileStamp();
        loaded.adoptRecovered(path);
        QVERIFY(!loaded.isSaved());
        QCOMPARE(loaded.fileStamp(), stamp);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::fromMSecsSinceEpoch(stamp + 5000),
                              QFileDevice::FileModificationTime));
        QVERIFY(loaded.changedOnDisk());

        Document untitled;
        untitled.adoptRecovered(path);
        QCOMPARE(untitled.fileName(), path);
        QVERIFY(!untitled.isSaved());
        QVERIFY(!untitled.changedOnDisk());
    }

    // A binary page's document: the file is opened as bytes, so nothing was lost decoding
    // it, and it is saved and stamped as after a text load; a document that held unsaved,
    // lossy text before is the file's now.
    void openedAsBytesRecordsTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("lossyTextBefore");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("fresh document") << "a.bin" << false << false;
        QTest::newRow("hidden is read-only") << ".a.bin" << false << true;
        QTest::newRow("after lossy unsaved text") << "b.bin" << true << false;
    }
    void openedAsBytesRecordsTheFile()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        writeFile(path, QByteArray("\xFF\xFE"
                                   "a\0\x00\xD8",
                                   6));
        // Older than now, so that a stamp not taken would differ from the file's.
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                  QFileDevice::FileModificationTime));
        }
        Document doc;
        if (ZUN_DATA(bool, lossyTextBefore)) {
            QVERIFY(doc.load(path, QStringLiteral("C.UTF-8")).ok());
            QVERIFY(doc.lossy().any());
            doc.markUnsaved();
        }
        const QString encoding = doc.encodingName();
        doc.openedAsBytes(path);
        QCOMPARE(doc.fileName(), path);
        QCOMPARE(doc.readOnly(), ZUN_DATA(bool, readOnly));
        QCOMPARE(doc.readOnlyText().isEmpty(), !doc.readOnly());
        QVERIFY(doc.isSaved());
        QVERIFY(!doc.lossy().any());
        QCOMPARE(doc.encodingName(), encoding);
        QVERIFY(doc.fileStamp() > 0);
        QVERIFY(!doc.changedOnDisk());
    }

    // Bytes written by another writer (the byte store's): the document takes the name and
    // the file's new stamp, and is saved; the read-only mark is left to the caller.
    void markWrittenTakesTheNameAndTheNewStamp()
    {
        QTemporaryDir dir;
        const QString old = dir.filePath(".old.bin");
        writeFile(old, "a");
        Document doc;
        doc.openedAsBytes(old);
        QVERIFY(doc.readOnly());
        doc.markUnsaved();
        const QString path = dir.filePath("new.bin");
        writeFile(path, "b");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                  QFileDevice::FileModificationTime));
        }
        doc.markWritten(path);
        QCOMPARE(doc.fileName(), path);
        QVERIFY(doc.isSaved());
        QVERIFY(!doc.changedOnDisk());
        QVERIFY(doc.readOnly());
    }

    // After a save, the file stands for the text in a recovery journal only when a load of
    // it (decode, rows) gives back exactly the text the journal's positions count.
    void writtenTextStandsForTheFileOnlyWhenALoadGivesItBack_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("stands");
        QTest::newRow("UTF-8 as it is") << "UTF8" << QByteArray("a\nb\n") << QByteArray("a\nb\n") << true;
        QTest::newRow("line ends written otherwise")
            << "UTF8" << QByteArray("a\r\nb\r\n") << QByteArray("a\nb\n") << false;
        QTest::newRow("UTF-8 with a mark")
            << "UTF8BOM" << QByteArray("\xEF\xBB\xBF" "a") << QByteArray("a") << false;
        QTest::newRow("another encoding, same bytes") << "CP932" << QByteArray("a") << QByteArray("a") << false;
        QTest::newRow("bytes a decoder replaces")
            << "UTF8" << QByteArray("a\xFF") << QByteArray("a\xFF") << false;
        QTest::newRow("a line a load cuts into rows")
            << "UTF8" << QByteArray(9000, 'x') << QByteArray(9000, 'x') << false;
    }
    void writtenTextStandsForTheFileOnlyWhenALoadGivesItBack()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        Document doc;
        doc.setEncoding(ZUN_DATA(QString, encoding));
        const WriteResult w = doc.write(dir.filePath("w.txt"), bytes);
        QVERIFY2(w.ok, qPrintable(w.message));
        QVERIFY(!doc.loadedFile().valid());
        doc.noteWrittenText(bytes, text);
        QCOMPARE(doc.loadedFile().valid(), ZUN_DATA(bool, stands));
        if (doc.loadedFile().valid()) {
            QCOMPARE(doc.loadedFile().size, bytes.size());
            QCOMPARE(doc.loadedFile().stamp, doc.fileStamp());
            QCOMPARE(doc.loadedFile().hash, fastHash(bytes));
            const DecodeResult d = decodeFileBytesAs(bytes, doc.loadedFile().encodingName);
            QCOMPARE(d.text, text);
        }
    }

    void writeTakesTheNewNameAndForgetsWhatWasUnreadable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("u.txt");
        writeFile(path, QByteArray("\xFF\xFE" "a\0\x00\xD8", 6));
        Document doc;
        QVERIFY(doc.load(path, QStringLiteral("C.UTF-8")).ok());
        QVERIFY(doc.lossy().any());
        doc.markUnsaved();
        const WriteResult w = doc.write(dir.filePath("v.txt"), "x");
        QVERIFY2(w.ok, qPrintable(w.message));
        QCOMPARE(doc.fileName(), dir.filePath("v.txt"));
        QVERIFY(doc.isSaved());
        QVERIFY(!doc.lossy().any());
        QVERIFY(!doc.changedOnDisk());
        // An outside change is seen; a failed write changes nothing.
        {
            QFile f(doc.fileName());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                  QFileDevice::FileModificationTime));
        }
        QVERIFY(doc.changedOnDisk());
        doc.recordStamp();
        QVERIFY(!doc.write(dir.filePath("missing/w.txt"), "y").ok);
        QCOMPARE(doc.fileName(), dir.filePath("v.txt"));
    }
};

ZUN_TEST(TestDocument)
#include "tst_document.moc"
