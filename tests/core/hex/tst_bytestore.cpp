/*
 * Exercises ByteStore, an editable byte buffer that reads from a real file, through table-driven
 * Qt tests. The tests cover edits with undo and redo, the caret positions undo reports, forward
 * and backward search over chunk boundaries and edited pieces, replace-all as a single undo step,
 * save round trips and failed saves. They also cover how the store judges changes that other
 * programs make to its file. Files live in one temporary folder per test object; apply replays
 * edits written as short strings, filler makes large data without the Z needles, and actOnFile
 * makes outside changes with POSIX calls, so in-place writes and renames reach the inode exactly
 * as they would.
 */
#include "hex/core/bytestore.h"

#include "zunfiles.h"
#include "zuntest.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Zun::ByteStore;
using SourceChange = ByteStore::SourceChange;
using Direction = ByteStore::Direction;

namespace {

// True only when the file opens for writing and every byte is written.
bool put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Reads the whole logical content, size() bytes starting at 0.
QByteArray all(const ByteStore& store)
{
    return store.read(0, store.size());
}

// Runs edits written as "i POS HEX" (insert), "o POS HEX" (overwrite), "d POS LEN".
void apply(ByteStore& store, const QStringList& edits)
{
    // Each edit is split on single spaces: field 1 is the position, field 2 is hex bytes or a
    // length. "i 1 6263" inserts the two bytes 62 63 at 1. Any first field other than i or o is
    // taken as a delete.
    for (const QString& edit : edits) {
        const QStringList f = edit.split(u' ');
        const qint64 pos = f.value(1).toLongLong();
        if (f[0] == u"i")
            store.insert(pos, QByteArray::fromHex(f.value(2).toLatin1()));
        else if (f[0] == u"o")
            store.overwrite(pos, QByteArray::fromHex(f.value(2).toLatin1()));
        else
            store.remove(pos, f.value(2).toLongLong());
    }
}

// A pseudo-random pattern without the needles the tests look for ("ZZ…").
QByteArray filler(qint64 size)
{
    // A fixed seed makes every call with the same size return the same bytes, so a test can
    // compare the store against its own copy.
    QByteArray b(qsizetype(size), Qt::Uninitialized);
    quint32 x = 12345;
    for (char& c : b) {
        x = x * 1103515245u + 12345u;
        // (x >> 16) % 26 gives 0 to 25, and the further % 25 folds 25 onto 0, so only 'a' to 'y'
        // occur: 25 becomes 0, which is 'a'.
        c = char('a' + (x >> 16) % 26 % 25); // never 'z'
    }
    return b;
}

// What another program does to the file under an open store.
bool actOnFile(const QString& path, const QString& action)
{
    // The path is encoded for the raw POSIX calls that follow.
    const QByteArray name = QFile::encodeName(path);
    const QStringList f = action.split(u' ');
    // An action is a verb followed by arguments: none, touch, truncate LEN, delete, rename TEXT,
    // write POS TEXT or append TEXT.
    if (f[0] == u"none")
        return true;
    if (f[0] == u"touch") { // touch -d 2000-01-01
        // Sets both the access and the modification time to one fixed past instant, which changes
        // the time stamp without touching the content.
        const timespec times[2] = {{946684800, 0}, {946684800, 0}};
        return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
    }
    if (f[0] == u"truncate")
        return ::truncate(name.constData(), f.value(1).toLongLong()) == 0;
    if (f[0] == u"delete")
        return ::unlink(name.constData()) == 0;
    if (f[0] == u"rename") { // a new file renamed over the name, as editors and tools save
        // The replacement is written beside the target, then rename moves the name to the new
        // inode. The old inode stays readable through any descriptor that is still open on it.
        const QString other = path + QStringLiteral(".new");
        return put(other, f.value(1).toLatin1()) &&
               ::rename(QFile::encodeName(other).constData(), name.constData()) == 0;
    }
    // "write POS TEXT" (in place) and "append TEXT" through the same inode.
    const int fd = ::open(name.constData(), O_WRONLY | (f[0] == u"append" ? O_APPEND : 0));
    if (fd < 0)
        return false;
    // append takes its text from field 1; write takes it from field 2, after the position.
    const QByteArray text = f.value(f[0] == u"append" ? 1 : 2).toLatin1();
    // write uses pwrite at the given offset, so the size changes only if the text runs past the
    // end. append ignores the offset, because O_APPEND places the data at the end.
    const off_t at = f[0] == u"append" ? 0 : off_t(f.value(1).toLongLong());
    // Only a complete write counts as success; a short write returns false.
    const bool ok = (f[0] == u"append"
                         ? ::write(fd, text.constData(), size_t(text.size()))
                         : ::pwrite(fd, text.constData(), size_t(text.size()), at)) == text.size();
    ::close(fd);
    return ok;
}

} // namespace

// m_dir lasts as long as the test object, so rows that use the same file name write over the same
// file.
class TestByteStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A store over a real file, so that the file pieces are read through the descriptor.
    QString file(const QByteArray& bytes, const QString& name = QStringLiteral("data.bin"))
    {
        const QString path = m_dir.filePath(name);
        put(path, bytes);
        return path;
    }

private slots:
    // Each row holds the initial file bytes, edits in apply's syntax and the expected result.
    void edits_data()
    {
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("insert at start")
            << QByteArray("bcd") << QStringList{"i 0 61"} << QByteArray("abcd");
        QTest::newRow("insert in middle")
            << QByteArray("acd") << QStringList{"i 1 62"} << QByteArray("abcd");
        QTest::newRow("insert at end")
            << QByteArray("abc") << QStringList{"i 3 64"} << QByteArray("abcd");
        QTest::newRow("insert into empty file")
            << QByteArray() << QStringList{"i 0 4142"} << QByteArray("AB");
        // The three inserts after x give x123y; overwriting position 3 then replaces the 3 with 4,
        // giving x124y.
        QTest::newRow("typing in insert mode")
            << QByteArray("xy") << QStringList{"i 1 31", "i 2 32", "i 3 33", "o 3 34"}
            << QByteArray("x124y");
        QTest::newRow("overwrite inside")
            << QByteArray("abcd") << QStringList{"o 1 5858"} << QByteArray("aXXd");
        // Overwriting from 2 with three bytes replaces c and appends two more, so the size grows
        // from 3 to 5.
        QTest::newRow("overwrite past the end grows")
            << QByteArray("abc") << QStringList{"o 2 585858"} << QByteArray("abXXX");
        QTest::newRow("overwrite at the end appends")
            << QByteArray("ab") << QStringList{"o 2 43"} << QByteArray("abC");
        // abcdef becomes abXXcdef, then abXXcYYdef. Deleting 6 bytes from 1 removes bXXcYY and
        // leaves adef.
        QTest::newRow("delete across pieces")
            << QByteArray("abcdef") << QStringList{"i 2 5858", "i 5 5959", "d 1 6"}
            << QByteArray("adef");
        QTest::newRow("delete everything")
            << QByteArray("abc") << QStringList{"d 0 3"} << QByteArray();
        // Only two bytes exist from position 1, so the delete of 99 removes just bc.
        QTest::newRow("delete past the end is clipped")
            << QByteArray("abc") << QStringList{"d 1 99"} << QByteArray("a");
        QTest::newRow("insert into inserted bytes")
            << QByteArray("ad") << QStringList{"i 1 6263", "i 2 5f"} << QByteArray("ab_cd");
        // ab becomes aXb, then YaXb; deleting one byte at 2 removes exactly the inserted X,
        // leaving Yab.
        QTest::newRow("delete exactly one whole inserted piece")
            << QByteArray("ab") << QStringList{"i 1 58", "i 0 59", "d 2 1"} << QByteArray("Yab");
    }

    // The file is opened fresh for each row, so the store starts unmodified. Undoing every step
    // must bring back the initial bytes and the unmodified state, and redoing every step must
    // rebuild the result.
    void edits()
    {
        QFETCH(QByteArray, initial);
        QFETCH(QStringList, edits);
        QFETCH(QByteArray, expected);
        ByteStore store;
        QCOMPARE(store.openFile(file(initial)), QString());
        QVERIFY(!store.isModified());
        apply(store, edits);
        QCOMPARE(all(store), expected);
        QCOMPARE(store.size(), expected.size());
        QVERIFY(store.isModified());

        while (store.canUndo())
            store.undo();
        QCOMPARE(all(store), initial);
        QVERIFY(!store.isModified());
        while (store.canRedo())
            store.redo();
        QCOMPARE(all(store), expected);
    }

    void undoReportsWhereToPutTheCaret()
    {
        ByteStore store;
        store.setBytes("abcdef");
        store.replace(2, 3, "XY");
        // replace(2, 3, "XY") turns abcdef into abXYf. Undo reports position 2, length 3 for cde
        // put back and removed 2 for XY. Redo reports length 2, and a redo with nothing left
        // reports position -1.
        const ByteStore::Change undone = store.undo();
        QCOMPARE(undone.pos, 2);
        QCOMPARE(undone.length, 3); // the bytes put back
        QCOMPARE(undone.removed, 2);
        const ByteStore::Change redone = store.redo();
        QCOMPARE(redone.pos, 2);
        QCOMPARE(redone.length, 2);
        QCOMPARE(store.redo().pos, -1);
    }

    void newEditAfterUndoDropsRedoAndSavedState()
    {
        QTemporaryDir dir;
        ByteStore store;
        store.setBytes("abc");
        store.insert(0, "1");
        QVERIFY(store.save(dir.filePath(QStringLiteral("s.bin"))).ok);
        store.undo();
        QVERIFY(store.isModified());
        // The save recorded 1abc; undo went back to abc, and this new edit drops the redo step
        // that led to 1abc. No undo or redo can reach the saved state any more.
        store.insert(0, "2");
        QVERIFY(!store.canRedo());
        QVERIFY(store.isModified());
        store.undo();
        QVERIFY(store.isModified()); // the saved state "1abc" is gone for good
        QCOMPARE(all(store), QByteArray("abc"));
    }

    // Forward searches return the first match that starts at or after from; backward searches
    // return the nearest earlier match, never one that starts at from. An empty needle and a
    // needle longer than the data both give -1.
    void find_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("forward from start")
            << QByteArray("xxABxAB") << QByteArray("AB") << 0LL << false << 2LL;
        QTest::newRow("forward at from itself")
            << QByteArray("xxABxAB") << QByteArray("AB") << 2LL << false << 2LL;
        QTest::newRow("forward after a match")
            << QByteArray("xxABxAB") << QByteArray("AB") << 3LL << false << 5LL;
        QTest::newRow("forward none left")
            << QByteArray("xxABxAB") << QByteArray("AB") << 6LL << false << -1LL;
        QTest::newRow("forward match ends at the last byte")
            << QByteArray("xyAB") << QByteArray("AB") << 0LL << false << 2LL;
        QTest::newRow("absent") << QByteArray("xxxx") << QByteArray("AB") << 0LL << false << -1LL;
        QTest::newRow("needle longer than data")
            << QByteArray("A") << QByteArray("AB") << 0LL << false << -1LL;
        QTest::newRow("empty needle") << QByteArray("AB") << QByteArray() << 0LL << false << -1LL;
        QTest::newRow("match ending at index 1 is found")
            << QByteArray("ABxx") << QByteArray("AB") << 0LL << false << 0LL;
        QTest::newRow("backward from end")
            << QByteArray("xxABxAB") << QByteArray("AB") << 7LL << true << 5LL;
        QTest::newRow("backward from a match start")
            << QByteArray("xxABxAB") << QByteArray("AB") << 5LL << true << 2LL;
        QTest::newRow("backward reaches index 0")
            << QByteArray("ABxAB") << QByteArray("AB") << 3LL << true << 0LL;
        QTest::newRow("backward none before")
            << QByteArray("xxABxAB") << QByteArray("AB") << 2LL << true << -1LL;
        QTest::newRow("backward from beyond the end")
            << QByteArray("ABx") << QByteArray("AB") << 99LL << true << 0LL;
        // Backward from 4 in AAAB, the match for AAB starts at 1 even though an A also stands at
        // 0.
        QTest::newRow("first byte repeats backward")
            << QByteArray("AAAB") << QByteArray("AAB") << 4LL << true << 1LL;
    }

    void find()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, needle);
        QFETCH(qint64, from);
        QFETCH(bool, backward);
        QFETCH(qint64, expected);
        ByteStore store;
        QCOMPARE(store.openFile(file(data)), QString());
        QCOMPARE(store.find(needle, from, backward ? Direction::Backward : Direction::Forward),
                 expected);
    }

    // Matches lying across the boundary of the chunks read, and across pieces.
    void findAcrossChunksAndPieces_data()
    {
        QTest::addColumn<qint64>("at");
        // 4 << 20 is 4194304. A four-byte needle at mb4 - 2 straddles that offset, one at mb4
        // starts on it, and one at mb4 - 4 ends just before it.
        const qint64 mb4 = qint64(4) << 20;
        QTest::newRow("straddles the first chunk boundary") << mb4 - 2;
        QTest::newRow("starts right at the boundary") << mb4;
        QTest::newRow("ends right at the boundary") << mb4 - 4;
        // 9 << 20 minus 4 places the needle's last byte on the last byte of the data.
        QTest::newRow("at the very end") << 9 * (qint64(1) << 20) - 4;
        QTest::newRow("at the very start") << 0LL;
    }

    // filler never yields Z, so the ZZZZ written at at is the only match. A forward search from at
    // + 1 and a backward search from at must both miss it.
    void findAcrossChunksAndPieces()
    {
        QFETCH(qint64, at);
        const qint64 size = 9 * (qint64(1) << 20);
        QByteArray data = filler(size);
        data.replace(qsizetype(at), 4, "ZZZZ");
        ByteStore store;
        QCOMPARE(store.openFile(file(data)), QString());
        QCOMPARE(store.find("ZZZZ", 0, Direction::Forward), at);
        QCOMPARE(store.find("ZZZZ", size, Direction::Backward), at);
        QCOMPARE(store.find("ZZZZ", at + 1, Direction::Forward), -1);
        QCOMPARE(store.find("ZZZZ", at, Direction::Backward), -1);

        // The same match cut into three pieces by edits that leave the bytes alike.
        store.overwrite(at + 1, "Z");
        // Overwriting Z with Z at at + 1 and at + 2 leaves the bytes unchanged but splits the
        // match across several pieces.
        store.overwrite(at + 2, "Z");
        QCOMPARE(store.find("ZZZZ", 0, Direction::Forward), at);
        QCOMPARE(store.find("ZZZZ", size, Direction::Backward), at);
    }

    // count is the number of replacements expected. The rows show matches taken from left to right
    // starting at from, with scanning resumed after each replaced match, so the replacement bytes
    // and any match formed by the splice are never examined again.
    void replaceAll_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<qint64>("count");
        QTest::newRow("same length") << QByteArray("AxAyA") << QByteArray("A") << QByteArray("B")
                                     << 0LL << QByteArray("BxByB") << 3LL;
        QTest::newRow("growing never matches inside inserted bytes")
            << QByteArray("AB") << QByteArray("A") << QByteArray("AA") << 0LL << QByteArray("AAB")
            << 1LL;
        QTest::newRow("growing with the needle repeated")
            << QByteArray("AAx") << QByteArray("A") << QByteArray("AA") << 0LL
            << QByteArray("AAAAx") << 2LL;
        QTest::newRow("shrinking") << QByteArray("xABABy") << QByteArray("AB") << QByteArray("C")
                                   << 0LL << QByteArray("xCCy") << 2LL;
        QTest::newRow("to nothing") << QByteArray("ABxAB") << QByteArray("AB") << QByteArray()
                                    << 0LL << QByteArray("x") << 2LL;
        // In AAA the AA at 0 becomes B; scanning resumes at 2, where a single A cannot match.
        QTest::newRow("overlapping candidates go left to right")
            << QByteArray("AAA") << QByteArray("AA") << QByteArray("B") << 0LL << QByteArray("BA")
            << 1LL;
        // AABB has its only AB at 1. Removing it joins the outer A and B into a new AB, which is
        // left alone.
        QTest::newRow("shrink that forms a new match is not rescanned")
            << QByteArray("AABB") << QByteArray("AB") << QByteArray() << 0LL << QByteArray("AB")
            << 1LL;
        // from 1 skips the A at 0, and the A at 2 and the A at 4 each become BB.
        QTest::newRow("from the caret") << QByteArray("AxAxA") << QByteArray("A")
                                        << QByteArray("BB") << 1LL << QByteArray("AxBBxBB") << 2LL;
        QTest::newRow("no match changes nothing")
            << QByteArray("xyz") << QByteArray("A") << QByteArray("B") << 0LL << QByteArray("xyz")
            << 0LL;
        QTest::newRow("whole data") << QByteArray("AB") << QByteArray("AB") << QByteArray("CDE")
                                    << 0LL << QByteArray("CDE") << 1LL;
    }

    // A run with no matches leaves the store unmodified. Otherwise a single undo brings back the
    // original and leaves nothing more to undo.
    void replaceAll()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, needle);
        QFETCH(QByteArray, replacement);
        QFETCH(qint64, from);
        QFETCH(QByteArray, expected);
        QFETCH(qint64, count);
        ByteStore store;
        QCOMPARE(store.openFile(file(data)), QString());
        QCOMPARE(store.replaceAll(needle, replacement, from), count);
        QCOMPARE(all(store), expected);
        QCOMPARE(store.isModified(), count > 0);
        if (count > 0) {
            store.undo(); // one step for the whole run
            QCOMPARE(all(store), data);
            QVERIFY(!store.canUndo());
            store.redo();
            QCOMPARE(all(store), expected);
        }
    }

    void replaceAllOverEditedPiecesAndChunks()
    {
        // Hits in file pieces, inserted pieces and across the 4 MB chunk boundary.
        QByteArray data = filler(qint64(9) << 20);
        // The ZZ at 10 lies in the file piece before the insertion at 100, the inserted ZZ is a
        // piece of its own, and the ZZ at boundary - 1 straddles 4194304. That makes exactly 3
        // hits, since filler adds no Z.
        const qint64 boundary = qint64(4) << 20;
        data.replace(qsizetype(boundary - 1), 2, "ZZ");
        data.replace(10, 2, "ZZ");
        ByteStore store;
        QCOMPARE(store.openFile(file(data)), QString());
        store.insert(100, "ZZ");
        QByteArray expected = data;
        expected.insert(100, "ZZ");
        QCOMPARE(store.replaceAll("ZZ", "zzz"), 3);
        // QByteArray::replace changes every non-overlapping occurrence, which builds the model
        // result to compare the store with.
        expected.replace("ZZ", "zzz");
        QCOMPARE(store.size(), expected.size());
        QVERIFY(all(store) == expected);
    }

    void saveRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("edits");
        QTest::newRow("0 bytes") << QByteArray() << QStringList();
        QTest::newRow("0 bytes after deleting all") << QByteArray("abc") << QStringList{"d 0 3"};
        QTest::newRow("1 byte") << QByteArray("\x00", 1) << QStringList();
        QTest::newRow("1 byte edited") << QByteArray("a") << QStringList{"o 0 ff"};
        // The delete of 10 bytes at 4194300 spans offset 4194304, and the overwrite at 9000000
        // lies beyond it.
        QTest::newRow("several megabytes with edits")
            << filler(qint64(9) << 20)
            << QStringList{"i 5 00ff", "d 4194300 10", "o 9000000 414243"};
    }

    void saveRoundTrip()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, edits);
        const QString path = file(data, QStringLiteral("round.bin"));
        ByteStore store;
        QCOMPARE(store.openFile(path), QString());
        apply(store, edits);
        const QByteArray expected = all(store);

        // Saved over the file the pieces read from: they keep the old inode's bytes.
        const Zun::WriteResult r = store.save(path);
        QVERIFY2(r.ok, qPrintable(r.message));
        QVERIFY(ZunTest::fileContents(path) == expected);
        QVERIFY(!store.isModified());
        // The save becomes the new baseline for outside changes, so a check right after it reports
        // None.
        QCOMPARE(store.checkSource().change, SourceChange::None);
        QVERIFY(all(store) == expected);
        while (store.canUndo())
            store.undo();
        QVERIFY(all(store) == data);
        // Once every edit is undone the bytes differ from what was saved, so the store is modified
        // exactly when the row had edits.
        QCOMPARE(store.isModified(), !edits.isEmpty());

        ByteStore again;
        QCOMPARE(again.openFile(path), QString());
        // A fresh store over the saved file must see the edited size.
        QCOMPARE(again.size(), expected.size());
    }

    void failedSaveKeepsModifiedAndTarget()
    {
        ByteStore store;
        store.setBytes("abc");
        store.insert(0, "x");
        const QString folderTarget = m_dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
        // Saving to a folder's path fails with a message, and the store stays modified.
        const Zun::WriteResult r = store.save(folderTarget);
        QVERIFY(!r.ok);
        QVERIFY(!r.message.isEmpty());
        QVERIFY(store.isModified());
    }

    void fileTruncatedUnderneath()
    {
        const QByteArray data = filler(1 << 20);
        const QString path = file(data, QStringLiteral("shrinks.bin"));
        const QString target = file("untouched", QStringLiteral("target.bin"));
        ByteStore store;
        QCOMPARE(store.openFile(path), QString());
        const QByteArray head = store.read(0, 16);
        QVERIFY(!store.readCameShort());

        // The file is cut to zero bytes while the store is open.
        QCOMPARE(::truncate(QFile::encodeName(path).constData(), 0), 0);
        // The store keeps its opened length; bytes that are no longer on disk come back as zeros,
        // and readCameShort reports the loss.
        const QByteArray tail = store.read(data.size() - 16, 16); // no crash: zeros
        QCOMPARE(tail, QByteArray(16, '\0'));
        QVERIFY(store.readCameShort());
        QCOMPARE(store.size(), data.size()); // the view keeps its length

        // The save to another file is refused with a message about the truncation, and target.bin
        // keeps its earlier content.
        const Zun::WriteResult r = store.save(target);
        QVERIFY(!r.ok);
        QVERIFY(r.message.contains(QStringLiteral("0 バイトに切り詰められました")));
        QCOMPARE(ZunTest::fileContents(target), QByteArray("untouched"));
        QCOMPARE(head, data.left(16));
        // What was shown before stays; the rest of the file is gone.
        QCOMPARE(store.read(0, 16), data.left(16));
    }

    void fileRewrittenInPlaceIsNoticedBeforeTheSave()
    {
        const QString path = file("0123456789", QStringLiteral("rewritten.bin"));
        ByteStore store;
        QCOMPARE(store.openFile(path), QString());
        // put writes through the same inode and changes the size from 10 to 16. checkSource
        // reports Resized, and the save is refused before copy.bin exists.
        QVERIFY(put(path, "ABCDEFGHIJKLMNOP")); // same inode, other size
        const Zun::WriteResult r = store.save(m_dir.filePath(QStringLiteral("copy.bin")));
        QVERIFY(!r.ok);
        QCOMPARE(store.checkSource().change, SourceChange::Resized);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("copy.bin"))));
    }

    void fileReplacedByRenameKeepsTheOpenedBytes()
    {
        const QString path = file("old bytes", QStringLiteral("renamed.bin"));
        ByteStore store;
        QCOMPARE(store.openFile(path), QString());
        const QString other = file("new", QStringLiteral("other.bin"));
        // Another file renamed over the name leaves the store on the old inode, which still gives
        // back the old bytes in full; checkSource reports Replaced.
        QVERIFY(::rename(QFile::encodeName(other).constData(),
                         QFile::encodeName(path).constData()) == 0);
        QCOMPARE(all(store), QByteArray("old bytes"));
        QVERIFY(!store.readCameShort());
        QCOMPARE(store.checkSource().change, SourceChange::Replaced);
    }

    // Another program changes the file under an edited store. Whatever it did, the store
    // saves (over the name, or as another name) as long as the bytes it still takes from
    // the file it opened read as before; only bytes it needs that are really gone, or
    // cannot be vouched for, refuse the save, and then nothing is written anywhere.
    void outsideChange_data()
    {
        QTest::addColumn<bool>("readFirst"); // the view showed the whole file
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("action");
        QTest::addColumn<SourceChange>("change");
        QTest::addColumn<qint64>("address");
        QTest::addColumn<QString>("why");
        // Overwriting byte 0 gives the store its own byte there, so only file bytes 1 to 9 are
        // still taken from the file.
        const QStringList first{"o 0 ff"};
        QTest::newRow("nothing happened")
            << true << first << "none" << SourceChange::None << qint64(-1) << "";
        QTest::newRow("time stamp only")
            << true << first << "touch" << SourceChange::Touched << qint64(-1) << "";
        QTest::newRow("time stamp only, nothing read yet")
            << false << first << "touch" << SourceChange::Touched << qint64(-1) << "";
        QTest::newRow("replaced by rename: the opened file still reads")
            << true << first << "rename NEW" << SourceChange::Replaced << qint64(-1) << "";
        QTest::newRow("deleted: the opened file still reads")
            << false << first << "delete" << SourceChange::Deleted << qint64(-1) << "";
        // Z goes over the byte that the edit already replaced, so no byte the store needs has
        // changed.
        QTest::newRow("rewritten in place only where the data has its own bytes")
            << true << first << "write 0 Z" << SourceChange::Rewritten << qint64(-1) << "";
        QTest::newRow("appended to, all that is needed was read")
            << true << first << "append MORE" << SourceChange::Rewritten << qint64(-1) << "";
        // After d 6 4 the store needs file bytes 1 to 5 only, and a truncation to 6 keeps them.
        QTest::newRow("truncated where the data no longer reads")
            << true << QStringList{"o 0 ff", "d 6 4"} << "truncate 6" << SourceChange::Rewritten
            << qint64(-1) << "";
        // A truncation to 4 loses needed bytes 4 to 9, so the first lost address is 4.
        QTest::newRow("truncated in place")
            << true << first << "truncate 4" << SourceChange::Truncated << qint64(4)
            << "4 バイトに切り詰められました。";
        // With two bytes inserted at 0, the lost file byte 4 appears at address 6.
        QTest::newRow("truncated in place, behind an insertion")
            << true << QStringList{"i 0 0102"} << "truncate 4" << SourceChange::Truncated
            << qint64(6) << "アドレス 0x00000006 以降";
        // Nothing was read, and the first file byte the store needs is 1, since byte 0 was
        // overwritten.
        QTest::newRow("emptied in place")
            << false << first << "truncate 0" << SourceChange::Truncated << qint64(1) << "0 バイト";
        QTest::newRow("rewritten in place, same size, bytes the data needs")
            << true << first << "write 5 x" << SourceChange::Overwritten << qint64(5)
            << "書き換えられました。\n編集中のデータが使う元の内容 (アドレス 0x00000005 から)";
        // After d 0 2, file byte 8 appears at address 6.
        QTest::newRow("rewritten in place, same size, bytes moved by a deletion")
            << true << QStringList{"d 0 2"} << "write 8 xy" << SourceChange::Overwritten
            << qint64(6) << "0x00000006";
        // Nothing was read and the size went from 10 to 14, so every needed byte from 1 on is in
        // doubt; the message shows both sizes.
        QTest::newRow("appended to before anything was read")
            << false << first << "append MORE" << SourceChange::Resized << qint64(1)
            << "(10 バイト → 14 バイト)";
    }

    void outsideChange()
    {
        QFETCH(bool, readFirst);
        QFETCH(QStringList, edits);
        QFETCH(QString, action);
        QFETCH(SourceChange, change);
        QFETCH(qint64, address);
        QFETCH(QString, why);
        const QString path = file("ABCDEFGHIJ", QStringLiteral("outside.bin"));
        const QString copy = m_dir.filePath(QStringLiteral("outside-copy.bin"));
        QFile::remove(copy);
        ByteStore store;
        QCOMPARE(store.openFile(path), QString());
        if (readFirst)
            QCOMPARE(store.read(0, store.size()), QByteArray("ABCDEFGHIJ"));
        apply(store, edits);
        // The expected bytes come from this in-memory copy, so they do not depend on what the
        // first store can still read from the file.
        ByteStore model; // the edited bytes, without reading the file through the store
        model.setBytes("ABCDEFGHIJ");
        apply(model, edits);
        const QByteArray edited = all(model);
        QVERIFY(actOnFile(path, action));
        // The disk content after the action is kept to check that a refused save over the name
        // leaves it alone; a deleted file counts as empty.
        const QByteArray onDisk = QFile::exists(path) ? ZunTest::fileContents(path) : QByteArray();

        const ByteStore::SourceCheck check = store.checkSource();
        QCOMPARE(check.change, change);
        QCOMPARE(check.address, address);
        // An empty why means the row expects every needed byte to be intact: whole() is true,
        // there is no lost message, and both saves succeed.
        const bool whole = why.isEmpty();
        QCOMPARE(check.whole(), whole);
        QCOMPARE(store.sourceLostMessage(check).isEmpty(), whole);
        QVERIFY2(store.sourceLostMessage(check).contains(why),
                 qPrintable(store.sourceLostMessage(check)));

        // Another name needs only the bytes; the name itself the same bytes.
        for (const QString& target : {copy, path}) {
            // The copy is saved first, then the name itself. On a refusal the save's message is
            // the lost-bytes message and the store stays modified.
            const Zun::WriteResult r = store.save(target);
            QCOMPARE(r.ok, whole);
            if (whole) {
                QCOMPARE(ZunTest::fileContents(target), edited);
                QVERIFY(!store.isModified());
            } else {
                QCOMPARE(r.message, store.sourceLostMessage(check));
                QVERIFY(store.isModified());
                // A refused save creates no copy, and the named file exists only if the action did
                // not delete it.
                QCOMPARE(QFile::exists(target), target == path && action != u"delete");
                if (target == path)
                    QCOMPARE(ZunTest::fileContents(path), onDisk);
            }
        }
        // Saved over the name: that file is the store's now, as far as outside changes go.
        if (whole)
            QCOMPARE(store.checkSource().change, SourceChange::None);
    }

    // A change after a save is measured from the file the save wrote; the file the store
    // opened (now without a name) still reads, whatever happens at the name.
    void outsideChangeAfterASave()
    {
        const QString path = file("ABCDEFGHIJ", QStringLiteral("after.bin"));
        ByteStore store;
        QCOMPARE(store.openFile(path), QString());
        store.overwrite(0, "a");
        QVERIFY(store.save(path).ok);
        QVERIFY(actOnFile(path, QStringLiteral("touch")));
        QCOMPARE(store.checkSource().change, SourceChange::Touched);
        // Emptying the saved file reports Rewritten, not Truncated, because the bytes the store
        // still takes come from the file it opened, which now has no name and is unchanged.
        QVERIFY(actOnFile(path, QStringLiteral("truncate 0")));
        QCOMPARE(store.checkSource().change, SourceChange::Rewritten);
        store.overwrite(1, "b");
        QVERIFY(store.save(path).ok);
        // The a from the first edit and the b from the second are both saved over the name.
        QCOMPARE(ZunTest::fileContents(path), QByteArray("abCDEFGHIJ"));
        QCOMPARE(store.checkSource().change, SourceChange::None);
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing.bin";
        QTest::newRow("folder") << "adir";
    }

    // A missing file or a folder makes openFile return a non-empty error, and the store is left
    // empty, dropping the bytes set before.
    void openFailures()
    {
        QFETCH(QString, name);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("adir")));
        ByteStore store;
        store.setBytes("previous");
        QVERIFY(!store.openFile(m_dir.filePath(name)).isEmpty());
        QCOMPARE(store.size(), 0);
    }

    void streamedWriteStopsOnProducerError()
    {
        const QString path = file("keep", QStringLiteral("stream.bin"));
        // The producer sends 7 bytes and then returns a message. A non-empty return fails the
        // write with that message, the target keeps its old content, and no hidden file starting
        // with .stream is left in the folder.
        const Zun::WriteResult r = Zun::writeFileAtomically(
            path, [](const Zun::ByteSink& sink, const Zun::FileRangeSink&) {
                sink("partial", 7);
                return QStringLiteral("読めませんでした");
            });
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("読めませんでした"));
        QCOMPARE(ZunTest::fileContents(path), QByteArray("keep"));
        QCOMPARE(
            QDir(m_dir.path())
                .entryList(QStringList{QStringLiteral(".stream*")}, QDir::Files | QDir::Hidden),
            QStringList());
    }
};

ZUN_TEST(TestByteStore)
#include "tst_bytestore.moc"
