// Taking back a replace in files: old bytes kept before each write and put back exactly,
// files changed since left alone, and a damaged store that writes nothing.
#include "documents/core/encoding.h"
#include "search/core/infilesrun.h"
#include "search/core/replaceundo.h"
#include "zunfiles.h"
#include "zuntest.h"

#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Zun;
using ZunTest::fileContents;
using ZunTest::putFile;

namespace {

QByteArray encoded(const QString& text, const char* encoding)
{
    const EncodeResult r = convertEncoding(text.toUtf8(), u"utf8", QString::fromLatin1(encoding));
    // An encoding name this build does not know would make an empty fixture pass.
    if (!r.ok || r.bytes.isEmpty())
        qFatal("fixture encoding %s failed", encoding);
    return r.bytes;
}

QStringList replaceIn(const QString& folder, const QString& word, const QString& replacement,
                      const std::shared_ptr<ReplaceUndoStore>& undo)
{
    InFilesParams p;
    p.mode = InFilesMode::ReplaceInDirectory;
    p.directory = folder;
    p.filter = QStringLiteral("*.*");
    p.findWord = word;
    p.replaceWord = replacement;
    p.locale = QStringLiteral("ja_JP.UTF-8");
    p.undo = undo;
    std::atomic_bool stop{false};
    QStringList lines;
    InFilesRun run(p, {[&](const QStringList& batch, int) { lines << paneLinesOf(batch); }, {}},
                   stop);
    run.run();
    return lines;
}

int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// The window's side of the put-back command, as a record of what it was told.
struct FakeUndoHost : ReplaceUndoHost {
    bool answer = true;
    QStringList asked, shown, reload;
    int stateChanges = 0;
    bool askYesNo(const QString& question) override
    {
        asked << question;
        return answer;
    }
    void showInResultPane(const QStringList& lines) override { shown = lines; }
    void offerReload(const QStringList& files) override { reload = files; }
    void searchStateChanged() override { ++stateChanges; }
};

// A tree of two files holding "old", and a store for its run, not yet begun.
struct TwoFiles {
    QTemporaryDir dir;
    QString a = dir.filePath("tree/a.txt");
    QString b = dir.filePath("tree/b.txt");
    std::shared_ptr<ReplaceUndoStore> store;
    QString tree() const { return dir.filePath("tree"); }
    TwoFiles()
    {
        putFile(a, "old a\n");
        putFile(b, "old b\n");
        store = std::make_shared<ReplaceUndoStore>(dir.filePath("state/replace-undo"));
    }
};

} // namespace

class TestReplaceUndo : public QObject {
    Q_OBJECT
private slots:
    // What a file held before and after the run; the old bytes come back byte for byte.
    void storeRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QString text = QStringLiteral("置換前の行\r\n二行目\r\n");
        QTest::newRow("Shift_JIS, CR LF")
            << encoded(text, "cp932") << encoded(QStringLiteral("置換後\r\n"), "cp932");
        QTest::newRow("UTF-16 with BOM")
            << QByteArray("\xff\xfe", 2) + encoded(QStringLiteral("古い\n"), "UTF-16LE")
            << QByteArray("\xff\xfe", 2) + encoded(QStringLiteral("新しい\n"), "UTF-16LE");
        QTest::newRow("UTF-8 with BOM, CR")
            << QByteArray("\xef\xbb\xbfold\rline\r") << QByteArray("\xef\xbb\xbfnew\rline\r");
        QTest::newRow("LF, no final break") << QByteArray("a\nb") << QByteArray("c\nb");
        QTest::newRow("empty before") << QByteArray() << QByteArray("filled");
        QTest::newRow("empty after") << QByteArray("emptied") << QByteArray();
        QTest::newRow("NUL bytes") << QByteArray("a\0b", 3) << QByteArray("a\0c", 3);
    }
    void storeRoundTrip()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString file = dir.filePath("work/f.txt");
        putFile(file, before);
        ReplaceUndoStore store(dir.filePath("state/replace-undo"));
        QCOMPARE(store.begin(), QString());
        QVERIFY(store.keep(file, before, after).ok());
        putFile(file, after);
        QCOMPARE(store.count(), 1);

        const ReplaceUndoStore::PutBack back = store.putBack();
        QCOMPARE(back.error, QString());
        QCOMPARE(back.restored, QStringList{file});
        QCOMPARE(fileContents(file), before);
        QCOMPARE(store.count(), 0);
        QVERIFY(!QFileInfo::exists(store.folder()));
    }

    // The command asks once, then puts back, shows what it did, offers the pages a reload
    // and lets the menu follow; "No" or an empty store changes nothing.
    void putBackCommand_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true << true;
        QTest::newRow("no") << true << false;
        QTest::newRow("nothing kept") << false << true;
    }
    void putBackCommand()
    {
        QFETCH(bool, kept);
        QFETCH(bool, answer);
        QTemporaryDir dir;
        const QString file = dir.filePath("work/f.txt");
        putFile(file, "new\n");
        ReplaceUndoStore store(dir.filePath("state/replace-undo"));
        QCOMPARE(store.begin(), QString());
        if (kept)
            QVERIFY(store.keep(file, "old\n", "new\n").ok());
        FakeUndoHost host;
        host.answer = answer;
        putBackLastReplace(store, host);
        QCOMPARE(host.asked, kept ? QStringList{replaceUndoQuestion(1)} : QStringList());
        const bool done = kept && answer;
        QCOMPARE(fileContents(file), done ? QByteArray("old\n") : QByteArray("new\n"));
        QCOMPARE(store.count(), kept && !answer ? 1 : 0);
        QCOMPARE(host.reload, done ? QStringList{file} : QStringList());
        QCOMPARE(host.stateChanges, done ? 1 : 0);
        if (done) {
            ReplaceUndoStore::PutBack back;
            back.restored << file;
            QCOMPARE(host.shown, replaceUndoReportLines(back));
        } else {
            QVERIFY(host.shown.isEmpty());
        }
    }

    // Through a real run: each encoding, mark and line break as the run found them.
    void runRoundTrip()
    {
        QTemporaryDir dir;
        const QMap<QString, QByteArray> files{
            {dir.filePath("tree/sjis.txt"),
             encoded(QStringLiteral("日本語の old\r\n二行目\r\n"), "cp932")},
            {dir.filePath("tree/utf16.txt"),
             QByteArray("\xff\xfe", 2) + encoded(QStringLiteral("old\n"), "UTF-16LE")},
            {dir.filePath("tree/sub/cr.txt"), QByteArray("x\rold\r")},
            {dir.filePath("tree/untouched.txt"), QByteArray("nothing here\n")},
        };
        for (auto it = files.begin(); it != files.end(); ++it)
            putFile(it.key(), it.value());
        auto store = std::make_shared<ReplaceUndoStore>(dir.filePath("state/replace-undo"));
        QCOMPARE(store->begin(), QString());
        const QStringList lines =
            replaceIn(dir.filePath("tree"), QStringLiteral("old"), QStringLiteral("新"), store);
        QVERIFY2(store->count() == 3, qPrintable(lines.join('\n')));
        QVERIFY(fileContents(dir.filePath("tree/sub/cr.txt")) !=
                files.value(dir.filePath("tree/sub/cr.txt")));

        const ReplaceUndoStore::PutBack back = store->putBack();
        QCOMPARE(back.error, QString());
        QCOMPARE(back.restored.size(), 3);
        QVERIFY(back.changedSince.isEmpty());
        for (auto it = files.begin(); it != files.end(); ++it)
            QCOMPARE(fileContents(it.key()), it.value());
    }

    // A file changed (or removed) after the run keeps what the user made of it, is named,
    // and the others are still put back.
    void changedSinceIsLeft_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("edited") << false;
        QTest::newRow("removed") << true;
    }
    void changedSinceIsLeft()
    {
        QFETCH(bool, remove);
        TwoFiles t;
        QCOMPARE(t.store->begin(), QString());
        replaceIn(t.tree(), QStringLiteral("old"), QStringLiteral("new"), t.store);
        QCOMPARE(fileContents(t.b), QByteArray("new b\n"));
        // Same size as what the run wrote: only the digest tells them apart.
        if (remove)
            QVERIFY(QFile::remove(t.b));
        else
            putFile(t.b, "NEW b\n");

        const ReplaceUndoStore::PutBack back = t.store->putBack();
        QCOMPARE(back.error, QString());
        QCOMPARE(back.restored, QStringList{t.a});
        QCOMPARE(back.changedSince, QStringList{t.b});
        QCOMPARE(fileContents(t.a), QByteArray("old a\n"));
        QCOMPARE(fileContents(t.b), remove ? QByteArray("<unreadable>") : QByteArray("NEW b\n"));
        QCOMPARE(t.store->count(), 0);
    }

    // A file rewritten twice in one store ends with what it held first.
    void twiceKeptEndsOldest()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath("f.txt");
        ReplaceUndoStore store(dir.filePath("undo"));
        QCOMPARE(store.begin(), QString());
        QVERIFY(store.keep(f, "one", "two").ok());
        QVERIFY(store.keep(f, "two", "three").ok());
        putFile(f, "three");
        QCOMPARE(store.putBack().restored.size(), 2);
        QCOMPARE(fileContents(f), QByteArray("one"));
    }

    // The next run starts from an empty store: the previous run can no longer be taken
    // back, and its files are not touched by putting back the new one.
    void nextRunClearsPrevious()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.txt");
        const QString b = dir.filePath("b.txt");
        ReplaceUndoStore store(dir.filePath("undo"));
        QCOMPARE(store.begin(), QString());
        QVERIFY(store.keep(a, "a0", "a1").ok());
        putFile(a, "a1");
        QCOMPARE(store.begin(), QString());
        QCOMPARE(store.count(), 0);
        QCOMPARE(ZunTest::folderEntries(store.folder()), QStringList{"manifest"});
        QVERIFY(store.keep(b, "b0", "b1").ok());
        putFile(b, "b1");
        QCOMPARE(store.putBack().restored, QStringList{b});
        QCOMPARE(fileContents(a), QByteArray("a1"));
        QCOMPARE(fileContents(b), QByteArray("b0"));
    }

    // Other users can read neither the folder nor a file of it, whatever the umask.
    void privateModes()
    {
        QTemporaryDir dir;
        const mode_t old = ::umask(022);
        ReplaceUndoStore store(dir.filePath("state/replace-undo"));
        const QString began = store.begin();
        const bool kept = store.keep(dir.filePath("f.txt"), "old", "new").ok();
        ::umask(old);
        QCOMPARE(began, QString());
        QVERIFY(kept);
        QCOMPARE(modeOf(store.folder()), 0700);
        const QStringList names = ZunTest::folderEntries(store.folder());
        QCOMPARE(names, (QStringList{"000000.entry", "000000.old", "manifest"}));
        for (const QString& name : names)
            QCOMPARE(modeOf(store.folder() + '/' + name), 0600);
    }

    // A store that cannot be trusted writes nothing and says so; it stays for the user.
    void damagedStore_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contents"); // null: the file is removed
        QTest::newRow("manifest missing") << "manifest" << QByteArray();
        QTest::newRow("manifest garbage") << "manifest" << QByteArray("{not json");
        QTest::newRow("manifest of another version")
            << "manifest" << QByteArray(R"({"format":"ZunforoEE replace undo","version":9})");
        QTest::newRow("entry garbage") << "000001.entry" << QByteArray("\x01\x02");
        QTest::newRow("entry without a path")
            << "000001.entry" << QByteArray(R"({"old":"000001.old","size":1})");
        QTest::newRow("old bytes missing") << "000000.old" << QByteArray();
        QTest::newRow("old bytes altered") << "000001.old" << QByteArray("b0 but longer");
    }
    void damagedStore()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString a = dir.filePath("a.txt");
        const QString b = dir.filePath("b.txt");
        ReplaceUndoStore store(dir.filePath("undo"));
        QCOMPARE(store.begin(), QString());
        QVERIFY(store.keep(a, "a0", "a1").ok());
        QVERIFY(store.keep(b, "b0", "b1").ok());
        putFile(a, "a1");
        putFile(b, "b1");
        const QString target = store.folder() + '/' + file;
        if (contents.isNull())
            QVERIFY(QFile::remove(target));
        else
            QVERIFY(QFile::remove(target) && (putFile(target, contents), true));

        const ReplaceUndoStore::PutBack back = store.putBack();
        QVERIFY(back.error.contains(QStringLiteral("壊れている")));
        QVERIFY(back.restored.isEmpty());
        QCOMPARE(fileContents(a), QByteArray("a1"));
        QCOMPARE(fileContents(b), QByteArray("b1"));
        QVERIFY(QFileInfo::exists(store.folder()));
    }

    void nothingKept()
    {
        QTemporaryDir dir;
        ReplaceUndoStore store(dir.filePath("never-made"));
        QCOMPARE(store.count(), 0);
        QVERIFY(!store.putBack().error.isEmpty());
    }

    // A user who may not write the state folder: the store cannot be made, and nothing
    // can be kept in it.
    void readOnlyStateFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("state")));
        QVERIFY(QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadOther | QFileDevice::ExeOther));
        QVERIFY(QFile::setPermissions(dir.filePath("state"),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString folder = dir.filePath("state/replace-undo");
        QVERIFY(ZunTest::asUnprivileged([&] {
            ReplaceUndoStore store(folder);
            const QString began = store.begin();
            const ReplaceUndoStore::Kept kept = store.keep(QStringLiteral("/x/f.txt"), "a", "b");
            return !began.isEmpty() && !kept.ok() && kept.message.contains("/x/f.txt") &&
                   store.count() == 0;
        }));
        QVERIFY(!QFileInfo::exists(folder));
        QFile::setPermissions(dir.filePath("state"), QFileDevice::ReadOwner |
                                                         QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner);
    }

    // Keeping fails in the middle of a run (a full disk): that file is not rewritten and
    // the pane says why; the others are, and can be put back.
    void keepingFailsLeavesFile()
    {
        TwoFiles t;
        QCOMPARE(t.store->begin(), QString());
        t.store->setWriterForTest([](const QString& path, const QByteArray& bytes) {
            if (bytes.contains("old b")) {
                WriteResult r;
                r.message = path + QStringLiteral(" (No space left on device)");
                return r;
            }
            return writeFileAtomically(path, bytes);
        });
        const QStringList lines =
            replaceIn(t.tree(), QStringLiteral("old"), QStringLiteral("new"), t.store);
        QCOMPARE(fileContents(t.b), QByteArray("old b\n"));
        QCOMPARE(fileContents(t.a), QByteArray("new a\n"));
        QVERIFY2(
            lines.contains(
                QStringLiteral("元に戻すための控えを保存できないため書き込みませんでした。::") +
                t.b + QStringLiteral(" (") + t.store->folder() +
                QStringLiteral("/000001.old (No space left on device))")) ||
                lines.contains(
                    QStringLiteral("元に戻すための控えを保存できないため書き込みませんでした。::") +
                    t.b + QStringLiteral(" (") + t.store->folder() +
                    QStringLiteral("/000000.old (No space left on device))")),
            qPrintable(lines.join('\n')));
        // Nothing of the failed keep is left behind.
        QCOMPARE(t.store->count(), 1);
        QCOMPARE(ZunTest::folderEntries(t.store->folder()).size(), 3);
        QCOMPARE(t.store->putBack().restored, QStringList{t.a});
        QCOMPARE(fileContents(t.a), QByteArray("old a\n"));
    }
};

ZUN_TEST(TestReplaceUndo)
#include "tst_replaceundo.moc"
