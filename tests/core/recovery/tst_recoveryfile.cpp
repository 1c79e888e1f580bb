/*
 * Tests the recovery file format and its background writer, each case in its own temporary folder.
 * Whole files are written by writeRecoveryFile and read back by readRecoveryFile. Journals are a
 * base plus records built with appendJournalEdit and added with appendRecoveryFile, and
 * replayJournal applies those records to a text. Damaged inputs are made by altering the bytes
 * that recoveryFileBytes or journalFileBytes produce. RecoveryWriter cases queue writes, appends
 * and removals and call waitIdle before checking any file, and injected write and append functions
 * simulate a full disk.
 */
#include "recovery/core/recoveryfile.h"
#include "recovery/core/recoverywriter.h"

#include "zunfiles.h"
#include "zuntest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using ZunTest::FileSizeLimit;
// Names in the folder, through the shared test helper; cases compare the result with a single name
// to show that no temporary or stray file was left behind.
QStringList entries(const QString& dir)
{
    return ZunTest::folderEntries(dir);
}

// Fixed values in every field that the round trip compares, so a case varies only the name; the
// written time carries milliseconds and UTC so that both must survive the header.
Zun::RecoveryHeader header(const QString& fileName,
                           const QString& caption = QStringLiteral("a.txt"))
{
    Zun::RecoveryHeader h;
    h.fileName = fileName;
    h.caption = caption;
    h.encodingName = QStringLiteral("CP932");
    h.lineEndingName = QStringLiteral("LF");
    h.written = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123), Qt::UTC);
    return h;
}

// `bytes` as the recovery file a reader finds.
Zun::RecoveryRead readBytesAsRecoveryFile(const QByteArray& bytes)
{
    // The folder and the file inside it are removed when dir goes out of scope, after the read has
    // already returned its result.
    QTemporaryDir dir;
    const QString path = dir.filePath("1.zrec");
    ZunTest::putFile(path, bytes);
    return Zun::readRecoveryFile(path);
}

} // namespace

// Each slot with a _data twin runs once per row added there, and fetches that row's columns by
// name.
class TestRecoveryFile : public QObject {
    Q_OBJECT
private slots:
    // What the window needs to show the page again comes back exactly, whatever the text
    // and names hold (line breaks in a name would otherwise split the header line).
    void roundTrip_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("text");
        // A null file name stands for an untitled page, and the empty text checks that a
        // zero-length body still reads as ok.
        QTest::newRow("untitled, empty text") << QString() << QByteArray();
        QTest::newRow("japanese path and text")
            << QStringLiteral("/home/ユーザー/メモ.txt") << QByteArray("日本語\r\nテキスト");
        QTest::newRow("line break and quote in the path")
            << QStringLiteral("/tmp/a\nb\"c.txt") << QByteArray("x");
        // A body that starts with the format's own first line must come back as text, not be taken
        // for a second header.
        QTest::newRow("text that looks like a header")
            << QStringLiteral("/a") << QByteArray("ZunforoEE-Recovery 1\n{\"bytes\":1}\n");
        // The explicit size 5 keeps the NUL and the bytes after it; without it the constructor
        // would stop at the first zero byte.
        QTest::newRow("NUL and invalid UTF-8 bytes")
            << QStringLiteral("/a") << QByteArray("a\0b\xff\xfe", 5);
    }
    void roundTrip()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        const QString path = dir.filePath("1.zrec");
        QVERIFY(Zun::writeRecoveryFile(path, header(fileName), text).ok);
        const Zun::RecoveryRead r = Zun::readRecoveryFile(path);
        // On failure the reader's problem text becomes the test message.
        QVERIFY2(r.ok, qPrintable(r.problem));
        QCOMPARE(r.text, text);
        QCOMPARE(r.header.fileName, fileName);
        QCOMPARE(r.header.caption, QStringLiteral("a.txt"));
        QCOMPARE(r.header.encodingName, QStringLiteral("CP932"));
        QCOMPARE(r.header.lineEndingName, QStringLiteral("LF"));
        QCOMPARE(r.header.written, header(fileName).written);
        // Masking with 0x0077 keeps only the group and other bits, so the file must grant no
        // access to anyone but its owner.
        QCOMPARE(QFile(path).permissions() & 0x0077, QFileDevice::Permissions());
        // A single entry shows that the write left no temporary file beside the result.
        QCOMPARE(entries(dir.path()), QStringList{"1.zrec"});
    }

    // A file cut short, grown or altered is never taken for a shorter or different text.
    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Most rows start from this valid file, so the one alteration made to it is the only
        // reason for the refusal.
        const QByteArray good = Zun::recoveryFileBytes(header("/a"), "hello world");
        QByteArray flipped = good;
        // Three bytes from the end lies inside the body "hello world"; the length is unchanged, so
        // only a check over the body's bytes can catch the change.
        flipped[flipped.size() - 3] = 'X';
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("another kind of file") << QByteArray("hello\n");
        // Thirty bytes end inside the JSON header, before any of the body.
        QTest::newRow("header cut short") << good.left(30);
        QTest::newRow("text cut short") << good.chopped(1);
        QTest::newRow("byte added") << good + "!";
        QTest::newRow("byte changed") << flipped;
        QTest::newRow("header not JSON") << QByteArray("ZunforoEE-Recovery 1\n{nope\nhello");
        // Only the version number differs, so the reader must refuse a format it does not know
        // instead of reading it as version 1.
        QTest::newRow("newer format") << QByteArray(good).replace("Recovery 1", "Recovery 9");
        // The text is right; the length is no size of one.
        const QByteArray three = Zun::recoveryFileBytes(header("/a"), "abc");
        QTest::newRow("length a fraction")
            << QByteArray(three).replace("\"bytes\":3,", "\"bytes\":3.5,");
        // 1e300 is a valid JSON number far beyond the 64-bit range, so its conversion to a size
        // must be refused rather than taken as some plausible length.
        QTest::newRow("length beyond any integer")
            << QByteArray(three).replace("\"bytes\":3,", "\"bytes\":1e300,");
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        const Zun::RecoveryRead r = readBytesAsRecoveryFile(bytes);
        // The bytes become the failure message, so a row wrongly read as valid shows in the log;
        // constData stops at the first NUL.
        QVERIFY2(!r.ok, bytes.constData());
        QVERIFY(!r.problem.isEmpty());
        // A refused file hands back no partial text.
        QVERIFY(r.text.isEmpty());
    }

    // A journal reads back as written: its base, each edit (empty ones, NULs and bytes
    // that look like the next edit's mark included) and the header of either base.
    void journalRoundTrip_data()
    {
        QTest::addColumn<bool>("fileBase");
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QList<Zun::JournalEdit>>("edits");
        QTest::newRow("text base, no edits")
            << false << QByteArray("abc") << QList<Zun::JournalEdit>{};
        // Each edit is a position, a removed count and the inserted bytes: the second removes two
        // bytes and inserts nothing, and the third inserts bytes with a NUL between them.
        QTest::newRow("text base, edits")
            << false << QByteArray("abc\r")
            << QList<Zun::JournalEdit>{{3, 0, "x"}, {0, 2, {}}, {1, 1, QByteArray("E\0E", 3)}};
        QTest::newRow("file base, edits")
            << true << QByteArray() << QList<Zun::JournalEdit>{{0, 0, "日本"}, {0, 3, "E"}};
    }
    void journalRoundTrip()
    {
        QFETCH(bool, fileBase);
        QFETCH(QByteArray, base);
        QFETCH(QList<Zun::JournalEdit>, edits);
        QTemporaryDir dir;
        const QString path = dir.filePath("1.zrec");
        Zun::RecoveryHeader h = header("/a");
        h.displayBreaks = true;
        if (fileBase) {
            h.base = Zun::RecoveryBase::File;
            // The size passes 32 bits and the hash uses all 64, more than a double holds exactly,
            // so the header must keep them without rounding.
            h.baseSize = 123456789012;
            h.baseStamp = 1700000000123;
            h.baseHash = 0xfedcba9876543210ULL;
            h.baseEncodingName = QStringLiteral("EUC-JP");
        }
        QVERIFY(Zun::writeRecoveryFile(path, h, base).ok);
        // All records go to disk in a single append; the reader must still split them back into
        // separate edits.
        QByteArray records;
        for (const Zun::JournalEdit& e : edits)
            Zun::appendJournalEdit(records, e);
        QVERIFY(Zun::appendRecoveryFile(path, records).ok);
        const Zun::RecoveryRead r = Zun::readRecoveryFile(path);
        QVERIFY2(r.ok, qPrintable(r.problem));
        QCOMPARE(r.text, base);
        QCOMPARE(r.edits, edits);
        // Nothing follows the last whole edit, so nothing is cut.
        QCOMPARE(r.cutBytes, 0);
        QCOMPARE(r.header.base, h.base);
        QCOMPARE(r.header.displayBreaks, true);
        QCOMPARE(r.header.baseSize, h.baseSize);
        QCOMPARE(r.header.baseStamp, h.baseStamp);
        QCOMPARE(r.header.baseHash, h.baseHash);
        QCOMPARE(r.header.baseEncodingName, h.baseEncodingName);
        QCOMPARE(r.header.encodingName, QStringLiteral("CP932"));
        QCOMPARE(QFile(path).permissions() & 0x0077, QFileDevice::Permissions());
    }

    // An append cut short by a kill, or bytes changed after the last whole edit, lose
    // only what follows that edit; the rest is offered, and how much was cut is known.
    void damagedTailIsCutAtTheLastWholeEdit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("whole");
        QTest::addColumn<int>("cut");
        // A journal with the base "base" and one whole edit; each row adds part or all of a second
        // edit's record after it.
        QByteArray good = Zun::journalFileBytes(header("/a"), "base");
        Zun::appendJournalEdit(good, {4, 0, "one"});
        QByteArray last;
        Zun::appendJournalEdit(last, {0, 1, "second edit"});
        // n is the full record length of the second edit, so in each row the cut count equals the
        // bytes of that record that were kept, as nothing else follows the first edit.
        const int n = int(last.size());
        QTest::newRow("only the mark of the next edit") << good + last.left(1) << 1 << 1;
        QTest::newRow("cut in its lengths") << good + last.left(10) << 1 << 10;
        QTest::newRow("cut in its inserted bytes") << good + last.left(n - 12) << 1 << n - 12;
        QTest::newRow("cut in its digest") << good + last.chopped(1) << 1 << n - 1;
        QByteArray flipped = good + last;
        // The change lands twelve bytes before the end of the file, inside the second record, so
        // the first edit still reads and the whole second record, n bytes, is cut.
        flipped[flipped.size() - 12] = 'X';
        QTest::newRow("a byte of it changed") << flipped << 1 << n;
        QByteArray huge = last;
        huge[17] = '\x7f'; // an inserted length beyond the file
        QTest::newRow("a length beyond the file") << good + huge << 1 << n;
        // Zero bytes after two whole records are treated as a damaged tail: both edits stay and
        // all 4096 bytes count as cut.
        QTest::newRow("zeros after the edits (a file grown by a crash)")
            << good + last + QByteArray(4096, '\0') << 2 << 4096;
        // The intact journal is the control case: two edits and nothing cut.
        QTest::newRow("whole") << good + last << 2 << 0;
    }
    void damagedTailIsCutAtTheLastWholeEdit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, whole);
        QFETCH(int, cut);
        QTemporaryDir dir;
        const QString path = dir.filePath("1.zrec");
        // The bytes go to disk exactly as built, so the damage reaches the reader unchanged.
        ZunTest::putFile(path, bytes);
        const Zun::RecoveryRead r = Zun::readRecoveryFile(path);
        QVERIFY2(r.ok, qPrintable(r.problem));
        QCOMPARE(r.text, QByteArray("base"));
        QCOMPARE(r.edits.size(), whole);
        // The first edit survives in every row, which shows that only the tail after it was
        // dropped.
        QCOMPARE(r.edits.first(), (Zun::JournalEdit{4, 0, "one"}));
        QCOMPARE(r.cutBytes, qint64(cut));
    }

    // The base is no tail: a base cut short or changed makes the whole file damaged.
    void damagedJournalBaseIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A journal over a text base with no edits, so its last bytes belong to the base and
        // changing the third from the end alters the base itself.
        const QByteArray good = Zun::journalFileBytes(header("/a"), "hello world");
        QByteArray flipped = good;
        flipped[flipped.size() - 3] = 'X';
        QTest::newRow("base cut short") << good.chopped(1);
        QTest::newRow("base byte changed") << flipped;
        // Swapping the quoted value keeps the JSON valid, so the refusal comes from the unknown
        // base kind and not from a parse error.
        QTest::newRow("unknown base")
            << QByteArray(good).replace("\"base\":\"text\"", "\"base\":\"tape\"");
        // Renaming the key leaves the header without its digest field while the JSON stays valid.
        QTest::newRow("no digest") << QByteArray(good).replace("\"hash\"", "\"hush\"");
        Zun::RecoveryHeader h = header("/a");
        h.base = Zun::RecoveryBase::File;
        h.baseSize = 5;
        // A journal over a file base with size 5 and no text; the rows below make that size
        // negative or rename the file's digest key.
        const QByteArray file = Zun::journalFileBytes(h, {});
        QTest::newRow("file base without its size")
            << QByteArray(file).replace("\"baseSize\":5", "\"baseSize\":-5");
        QTest::newRow("file base without its digest")
            << QByteArray(file).replace("\"baseHash\"", "\"baseHush\"");
    }
    void damagedJournalBaseIsRefused()
    {
        QFETCH(QByteArray, bytes);
        const Zun::RecoveryRead r = readBytesAsRecoveryFile(bytes);
        QVERIFY2(!r.ok, bytes.constData());
        QVERIFY(!r.problem.isEmpty());
    }

    // Replay stops at an edit that does not fit the text instead of reading past it.
    void replayStopsAtAnEditOutsideTheText_data()
    {
        QTest::addColumn<QList<Zun::JournalEdit>>("edits");
        QTest::addColumn<int>("applied");
        QTest::addColumn<QByteArray>("text");
        // Each row replays on "abc", and the count is the number of edits applied before the first
        // one that does not fit: {3,0,"d"} appends at the end to give "abcd", then {0,1,"A"}
        // replaces the first byte to give "Abcd".
        QTest::newRow("all fit") << QList<Zun::JournalEdit>{{3, 0, "d"}, {0, 1, "A"}} << 2
                                 << QByteArray("Abcd");
        // {1,1,"B"} gives "aBc"; position 4 lies past its three bytes, so replay stops there, and
        // the later {0,0,"y"}, which would fit, is not applied either.
        QTest::newRow("position past the end")
            << QList<Zun::JournalEdit>{{1, 1, "B"}, {4, 0, "x"}, {0, 0, "y"}} << 1
            << QByteArray("aBc");
        // Two bytes from position 2 reach one byte past the end of "abc", so nothing is applied
        // and the text stays as it was.
        QTest::newRow("removal past the end")
            << QList<Zun::JournalEdit>{{2, 2, {}}} << 0 << QByteArray("abc");
        // Position 1 plus the largest qint64 goes beyond the signed range, so a check that adds
        // the two first would overflow; the edit must still be refused.
        QTest::newRow("removal overflowing")
            << QList<Zun::JournalEdit>{{1, Q_INT64_C(0x7fffffffffffffff), {}}} << 0
            << QByteArray("abc");
    }
    void replayStopsAtAnEditOutsideTheText()
    {
        QFETCH(QList<Zun::JournalEdit>, edits);
        QFETCH(int, applied);
        QFETCH(QByteArray, text);
        QByteArray t = "abc";
        // The text is changed in place, and the return value is the number of edits applied.
        QCOMPARE(Zun::replayJournal(t, edits), qsizetype(applied));
        QCOMPARE(t, text);
    }

    // A full disk in the middle of an append leaves the file as it was before it, not
    // ending in half an edit that the next append would follow.
    void failedAppendLeavesTheFileAsItWas()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("1.zrec");
        QVERIFY(Zun::writeRecoveryFile(path, header("/a"), "base").ok);
        QByteArray one;
        Zun::appendJournalEdit(one, {0, 0, "x"});
        QVERIFY(Zun::appendRecoveryFile(path, one).ok);
        // The file after one whole edit: the state that the failed append must leave untouched.
        const QByteArray before = ZunTest::fileContents(path);
        QByteArray big;
        Zun::appendJournalEdit(big, {0, 0, QByteArray(4096, 'n')});
        {
            // The limit set for this block leaves room for 100 more bytes, fewer than the
            // 4096-byte insert needs, so the append fails partway through.
            FileSizeLimit full(before.size() + 100);
            const Zun::WriteResult w = Zun::appendRecoveryFile(path, big);
            QVERIFY(!w.ok);
            // The failure message names the path in native separators.
            QVERIFY(w.message.contains(QDir::toNativeSeparators(path)));
        }
        QCOMPARE(ZunTest::fileContents(path), before);
        const Zun::RecoveryRead r = Zun::readRecoveryFile(path);
        QVERIFY(r.ok);
        QCOMPARE(r.edits.size(), 1);
        // The reader finds no partial record, so nothing is cut.
        QCOMPARE(r.cutBytes, 0);
    }

    // An append never lands after one that failed: the journal would skip an edit. The
    // path then waits for a whole write, which lets appends through again.
    void appendAfterAFailedAppendWaitsForAWholeWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("1.zrec");
        // Atomic because the append function may run away from the test's thread while the test
        // flips this flag.
        std::atomic<bool> failAppends{true};
        // No problem callback, the real whole-file write, the writer's own first retry delay, and
        // an append that fails while failAppends is set.
        Zun::RecoveryWriter writer({}, Zun::writeRecoveryFile, Zun::RecoveryWriter::kFirstRetry,
                                   [&](const QString& p, QByteArrayView bytes) {
                                       if (failAppends)
                                           return Zun::WriteResult{false, QStringLiteral("full")};
                                       return Zun::appendRecoveryFile(p, bytes);
                                   });
        const auto edit = [](const QByteArray& text) {
            QByteArray b;
            Zun::appendJournalEdit(b, {0, 0, text});
            return b;
        };
        writer.write(path, header("/a"), "base");
        writer.append(path, edit("lost"));
        writer.waitIdle();
        // One failed append marks the path as needing a whole write.
        QVERIFY(writer.needsWholeWrite(path));
        failAppends = false;
        writer.append(path, edit("after the loss"));
        writer.waitIdle();
        // Appends work again, yet this one is held back, because the file must not hold an edit
        // that follows a lost one; the file reads back with no edits.
        QVERIFY(writer.needsWholeWrite(path));
        QCOMPARE(Zun::readRecoveryFile(path).edits.size(), 0);

        // A whole write clears the mark as soon as it is queued, before any wait, so the next
        // append is let through and lands after the new base.
        writer.write(path, header("/a"), "lostbase");
        QVERIFY(!writer.needsWholeWrite(path));
        writer.append(path, edit("kept"));
        writer.waitIdle();
        const Zun::RecoveryRead r = Zun::readRecoveryFile(path);
        QCOMPARE(r.text, QByteArray("lostbase"));
        QCOMPARE(r.edits.size(), 1);
        QCOMPARE(r.edits.first().inserted, QByteArray("kept"));
    }

    void unreadableFileIsRefused()
    {
        QTemporaryDir dir;
        // 0x7755 gives the owner full access and lets group and others read and enter the folder,
        // so the unprivileged check can reach the file.
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755));
        const QString path = dir.filePath("1.zrec");
        QVERIFY(Zun::writeRecoveryFile(path, header("/a"), "text").ok);
        // With every permission removed, only a privileged user could still read the file, so the
        // read runs unprivileged for the refusal to show.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        QVERIFY(ZunTest::asUnprivileged([&] {
            const Zun::RecoveryRead r = Zun::readRecoveryFile(path);
            // The problem text must start with the reader's message for a file it cannot read.
            return !r.ok && r.problem.startsWith(QStringLiteral("読み込めません"));
        }));
    }

    // A failed write leaves the previous version and no temporary file behind.
    void failedWriteKeepsThePreviousVersion()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("1.zrec");
        QVERIFY(Zun::writeRecoveryFile(path, header("/a"), "old").ok);
        const QByteArray before = ZunTest::fileContents(path);
        {
            // Ten spare bytes are far fewer than the 4096-byte text needs, so the write fails.
            FileSizeLimit full(before.size() + 10);
            const Zun::WriteResult w =
                Zun::writeRecoveryFile(path, header("/a"), QByteArray(4096, 'n'));
            QVERIFY(!w.ok);
            QVERIFY(w.message.contains(QDir::toNativeSeparators(path)));
        }
        // The same bytes and a single entry: the old file stayed in place and the partial new one
        // was removed.
        QCOMPARE(ZunTest::fileContents(path), before);
        QCOMPARE(entries(dir.path()), QStringList{"1.zrec"});
    }

    void writeIntoFolderWithoutAccessFails()
    {
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755));
        QDir(dir.path()).mkdir("closed");
        const QString folder = dir.filePath("closed");
        // Readable and enterable but with no write permission, so creating a file inside must
        // fail.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
        QVERIFY(ZunTest::asUnprivileged(
            [&] { return !Zun::writeRecoveryFile(folder + "/1.zrec", header("/a"), "x").ok; }));
        // The failed write leaves nothing in the folder.
        QVERIFY(entries(folder).isEmpty());
    }

    // Writes and removals of one path happen in the order asked; newer writes win.
    void writerKeepsTheOrderOfOnePath_data()
    {
        QTest::addColumn<QStringList>("steps");   // "w:<text>" or "rm"
        QTest::addColumn<QByteArray>("expected"); // "<gone>" when the file must not exist
        QTest::newRow("write") << QStringList{"w:a"} << QByteArray("a");
        QTest::newRow("writes, last wins") << QStringList{"w:a", "w:b", "w:c"} << QByteArray("c");
        QTest::newRow("write then remove") << QStringList{"w:a", "rm"} << QByteArray("<gone>");
        // A write queued after a removal creates the file again.
        QTest::newRow("remove then write") << QStringList{"w:a", "rm", "w:b"} << QByteArray("b");
        // Removing a file that was never written counts as no error.
        QTest::newRow("remove of nothing") << QStringList{"rm"} << QByteArray("<gone>");
    }
    void writerKeepsTheOrderOfOnePath()
    {
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("1.zrec");
        Zun::RecoveryWriter writer;
        // A large first write keeps the thread busy while the rest are queued behind it.
        writer.write(dir.filePath("big.zrec"), header("/big"), QByteArray(8 << 20, 'x'));
        for (const QString& s : steps) {
            if (s == "rm")
                writer.remove(path);
            else
                writer.write(path, header("/a"), s.mid(2).toUtf8());
        }
        writer.waitIdle();
        QVERIFY(writer.idle());
        // Not even the removal of an absent file may report an error.
        QVERIFY(writer.takeErrors().isEmpty());
        if (expected == "<gone>") {
            QVERIFY(!QFile::exists(path));
        } else {
            const Zun::RecoveryRead r = Zun::readRecoveryFile(path);
            QVERIFY(r.ok);
            QCOMPARE(r.text, expected);
        }
    }

    // A failed write is told by the protection state, a failed removal by the errors.
    void writerReportsFailures()
    {
        QTemporaryDir dir;
        Zun::RecoveryWriter writer;
        // The folder "missing" does not exist, so this write fails, while the next write to
        // another path still succeeds.
        writer.write(dir.filePath("missing/1.zrec"), header("/a"), "x");
        writer.write(dir.filePath("2.zrec"), header("/a"), "y");
        QVERIFY(QDir(dir.path()).mkpath("folder/inside"));
        // A folder with content in it, standing where a file is expected, makes the removal fail.
        writer.remove(dir.filePath("folder"));
        writer.waitIdle();
        QVERIFY2(writer.protectionProblem().contains("missing"),
                 qPrintable(writer.protectionProblem()));
        const QStringList errors = writer.takeErrors();
        // Exactly one error, and it comes from the removal: the failed write is reported through
        // protectionProblem, not the error list.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains("folder"), qPrintable(errors.first()));
        // Taking the errors empties the list.
        QVERIFY(writer.takeErrors().isEmpty());
        QVERIFY(Zun::readRecoveryFile(dir.filePath("2.zrec")).ok);
    }

    // While the disk is full the writer says so once, keeps trying the failed writes, and
    // says when writing works again: only once nothing that failed is left unwritten.
    void writerTellsWhenProtectionStopsAndResumes_data()
    {
        // "room:N": writes of more than N bytes fail as on a full disk ("full" is room:0,
        // "free" no limit); "w:<name>=<text>"; "rm:<name>"; "retry": until the writer
        // tried again by itself.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("told"); // "fail" or "works", in order
        // Three failed writes and two retries still produce a single "fail".
        QTest::newRow("one warning for many failed writes")
            << QStringList{"full", "w:a=1", "w:b=2", "w:a=3", "retry", "retry"}
            << QStringList{"fail"};
        QTest::newRow("works again on its own")
            << QStringList{"full", "w:a=1", "retry", "free", "retry"}
            << QStringList{"fail", "works"};
        QTest::newRow("works again with the next write")
            << QStringList{"full", "w:a=1", "free", "w:a=2"} << QStringList{"fail", "works"};
        // With room 5, "a=1" fits, but the ten bytes of "big" still fail, so "works" is not told
        // until "free".
        QTest::newRow("not while a larger text still fails")
            << QStringList{"full", "w:a=1", "w:big=0123456789", "room:5", "retry", "free", "retry"}
            << QStringList{"fail", "works"};
        // Removing the only failed file leaves nothing failing, yet "works" is told only once a
        // later write succeeds.
        QTest::newRow("removal ends no failure: only a write shows it works")
            << QStringList{"full", "w:a=1", "rm:a", "free", "w:b=2"}
            << QStringList{"fail", "works"};
        QTest::newRow("a new failure is told again")
            << QStringList{"full", "w:a=1", "free", "retry", "full", "w:a=2"}
            << QStringList{"fail", "works", "fail"};
    }
    void writerTellsWhenProtectionStopsAndResumes()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, told);
        QTemporaryDir dir;
        // A negative room means no limit; the write function reads it from the writer's side,
        // hence atomic.
        std::atomic<qsizetype> room = -1; // no limit
        // Counts every call to the write function, retries included, so that a "retry" step can
        // wait for one more attempt.
        std::atomic_int tries = 0;
        std::mutex mutex;
        QStringList heard; // guarded by mutex
        const auto fullDisk = [&](const QString& path, const Zun::RecoveryHeader& h,
                                  QByteArrayView text) {
            ++tries;
            // Fails only texts longer than room, with a message shaped like a full disk's, which
            // the callback checks for.
            if (room >= 0 && text.size() > room) {
                Zun::WriteResult r;
                r.message =
                    QStringLiteral("書き込めませんでした: %1 (No space left on device)").arg(path);
                return r;
            }
            return Zun::writeRecoveryFile(path, h, text);
        };
        Zun::RecoveryWriter writer(
            [&](const QString& problem) {
                std::lock_guard lock(mutex);
                // An empty problem means writing works again; any other text counts as a failure
                // and must be the full-disk message.
                heard << (problem.isEmpty() ? "works" : "fail");
                if (!problem.isEmpty() && !problem.contains("No space left"))
                    heard << "wrong problem: " + problem;
            },
            fullDisk, std::chrono::milliseconds(10));
        QHash<QString, QByteArray> last; // what each file must hold at the end
        for (const QString& step : steps) {
            if (step == "full" || step == "free" || step.startsWith("room:")) {
                room = step == "full" ? 0 : step == "free" ? -1 : step.mid(5).toInt();
            } else if (step.startsWith("w:")) {
                const QString name = step.mid(2).section('=', 0, 0);
                const QByteArray text = step.section('=', 1).toUtf8();
                writer.write(dir.filePath(name + ".zrec"), header("/" + name), text);
                // Keeps the newest text for each name; a removal drops the name, so the final
                // check skips that file.
                last[name] = text;
            } else if (step.startsWith("rm:")) {
                writer.remove(dir.filePath(step.mid(3) + ".zrec"));
                last.remove(step.mid(3));
            } else if (step == "retry") {
                const int before = tries;
                // Waits up to five seconds for one more call to the write function, which proves
                // the writer retries by itself.
                QVERIFY2(QTest::qWaitFor([&] { return tries > before; }, 5000), "no retry");
            }
            // Each step waits for the writer to settle, so the callbacks are heard in the same
            // order as the steps.
            writer.waitIdle();
        }
        {
            std::lock_guard lock(mutex);
            QCOMPARE(heard, told);
        }
        // The problem state is empty exactly when the last thing told was that writing works.
        QCOMPARE(writer.protectionProblem().isEmpty(), told.last() == "works");
        // When a failure is the last thing told, some files may rightly be unwritten, so their
        // contents are checked only after "works".
        if (told.last() != "works")
            return;
        for (auto it = last.cbegin(); it != last.cend(); ++it) {
            const Zun::RecoveryRead r = Zun::readRecoveryFile(dir.filePath(it.key() + ".zrec"));
            QVERIFY2(r.ok, qPrintable(it.key()));
            QCOMPARE(r.text, it.value());
        }
    }
};

ZUN_TEST(TestRecoveryFile)
#include "tst_recoveryfile.moc"
