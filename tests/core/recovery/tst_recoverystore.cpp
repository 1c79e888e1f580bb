/*
 * Tests how the recovery store makes and removes its private session folder, fails when no folder
 * can be made, claims the files of dead instances and acts on each answer to an offer. Helpers
 * build the folders a dead instance would leave, and LockHolder runs a child process that holds a
 * session's lock as a live instance does. Claimed entries become captions or "damaged:" file names
 * for comparison. Each test uses a fresh temporary root, so state on disk never carries over
 * between tests.
 */
#include "platform/appdirs.h"
#include "recovery/core/recoveryfile.h"
#include "recovery/core/recoverystore.h"

#include "zuntest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A folder as an instance leaves it when it dies: recovery files, maybe more.
QString deadSession(const QString& root, const QString& name, const QStringList& texts)
{
    const QString folder = root + "/" + name;
    QDir().mkpath(folder);
    // Files are numbered from 1 in the order of the texts, so {"a", "b"} gives 1.zrec with caption
    // a.txt and 2.zrec with caption b.txt.
    int n = 1;
    for (const QString& t : texts) {
        Zun::RecoveryHeader h;
        h.fileName = "/docs/" + t + ".txt";
        h.caption = t + ".txt";
        h.encodingName = "UTF8";
        h.lineEndingName = "CRLF";
        Zun::writeRecoveryFile(folder + QStringLiteral("/%1.zrec").arg(n++), h, t.toUtf8());
    }
    return folder;
}

QStringList names(const QList<Zun::RecoveryEntry>& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out << (e.damaged() ? QStringLiteral("damaged:") + QFileInfo(e.path).fileName()
                            : e.caption);
    return out;
}

// Another process that holds a session's lock, as a running instance does, until killed.
class LockHolder {
public:
    // The child opens the lock file, takes an exclusive flock, reports '1' or '0' through the pipe
    // and then pauses until it is killed. The parent blocks on the read, so locked() is only
    // answered once the child holds the lock or has failed. If the pipe cannot be made, no child
    // exists and locked() stays false.
    explicit LockHolder(const QString& folderName)
    {
        const QByteArray lock =
            QFile::encodeName(Zun::runtimeDir() + "/ZunforoEERecovery-" + folderName + ".lock");
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(lock.constData(), O_RDWR | O_CREAT, 0600);
            const char ok = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            for (;;)
                ::pause();
        }
        char ok = 0;
        (void)!::read(ready[0], &ok, 1);
        // If the read fails, ok stays 0 and the holder counts as unlocked.
        m_locked = ok == '1';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~LockHolder() { kill(); }
    bool locked() const { return m_locked; }
    // SIGKILL ends the child and waitpid reaps it, and the flock goes away with the process.
    // Setting m_pid to -1 makes a second kill, and the destructor, do nothing.
    void kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

} // namespace

class TestRecoveryStore : public QObject {
    Q_OBJECT
private slots:
    void sessionFolderIsPrivateAndGoesAtClose()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("state/ZunforoEE/recovery");
        Zun::RecoveryStore store(root);
        QVERIFY(store.open());
        const QString session = store.sessionFolder();
        QVERIFY(session.startsWith(root + "/"));
        for (const QString& folder : {root, QFileInfo(root).path(), session})
            QCOMPARE(QFile(folder).permissions() & 0x0077, QFileDevice::Permissions());
        QVERIFY(store.pathFor(7).startsWith(session + "/"));
        QVERIFY(Zun::writeRecoveryFile(store.pathFor(7), {}, "x").ok);
        store.close();
        // The session folder goes even with a file still in it, while the shared root stays.
        QVERIFY(!QFileInfo::exists(session));
        QVERIFY(QFileInfo::exists(root));
    }

    void openFailsWhereNoFolderCanBeMade()
    {
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755));
        // A plain file sits where a folder must be made, so creating the root beneath it fails,
        // and the error must name that path.
        const QString blocked = dir.filePath("file");
        QFile f(blocked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Zun::RecoveryStore store(blocked + "/ZunforoEE/recovery");
        QVERIFY(!store.open());
        QVERIFY(store.errorString().contains(QDir::toNativeSeparators(blocked)));
    }

    // The files of a dead instance are offered once, oldest first; a live one's never,
    // nor this process's own sessions, nor what another store already holds.
    void orphansAreTheFilesOfDeadInstances()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("recovery");
        Zun::RecoveryStore running(root);
        QVERIFY(running.open());
        QVERIFY(Zun::writeRecoveryFile(running.pathFor(1), {}, "mine").ok);
        deadSession(root, "111-dead", {"older"});
        {
            QFile old(root + "/111-dead/1.zrec");
            QVERIFY(old.open(QIODevice::ReadWrite));
            // Moving 111-dead's file back 60 seconds makes it older than 222-dead's, so "oldest
            // first" is really tested.
            QVERIFY(old.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                    QFileDevice::FileModificationTime));
        }
        deadSession(root, "222-dead", {"newer"});

        Zun::RecoveryStore next(root);
        QVERIFY(next.open());
        // The file written by running's own live session is not among them.
        QCOMPARE(names(next.claimOrphans()), (QStringList{"older.txt", "newer.txt"}));
        // Held now: a third start in this process sees nothing, nor does the same store.
        Zun::RecoveryStore third(root);
        QVERIFY(third.open());
        QVERIFY(third.claimOrphans().isEmpty());
        QVERIFY(next.claimOrphans().isEmpty());
        next.releaseOrphans();
        // After release, the files that were not acted on can be claimed again, here by third.
        QCOMPARE(names(third.claimOrphans()), (QStringList{"older.txt", "newer.txt"}));
    }

    void lockOfAKilledProcessIsFree()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("recovery");
        deadSession(root, "333-alive", {"theirs"});
        LockHolder holder("333-alive");
        QVERIFY(holder.locked());
        Zun::RecoveryStore store(root);
        QVERIFY(store.open());
        // While the child holds the lock, the folder counts as live and nothing is offered.
        QVERIFY(store.claimOrphans().isEmpty());
        holder.kill();
        QCOMPARE(names(store.claimOrphans()), QStringList{"theirs.txt"});
    }

    // What becomes of held files and folders for each answer at start.
    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("leftInOrphan");
        // leftInOrphan lists the .zrec files still in the dead folder. 3.zrec is damaged and is
        // never acted on, so it stays in every row.
        QTest::newRow("restore: adopted") << "adopt" << QStringList{"3.zrec"};
        QTest::newRow("later: kept") << "keep" << QStringList{"1.zrec", "2.zrec", "3.zrec"};
        QTest::newRow("discard: removed") << "discard" << QStringList{"3.zrec"};
    }
    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, leftInOrphan);
        QTemporaryDir dir;
        const QString root = dir.filePath("recovery");
        const QString orphan = deadSession(root, "444-dead", {"a", "b"});
        QFile damaged(orphan + "/3.zrec");
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("garbage");
        damaged.close();
        QFile temp(orphan + "/.1.zrec.tmp-x");
        QVERIFY(temp.open(QIODevice::WriteOnly));
        temp.close();

        Zun::RecoveryStore store(root);
        QVERIFY(store.open());
        const auto found = store.claimOrphans();
        QCOMPARE(names(found), (QStringList{"a.txt", "b.txt", "damaged:3.zrec"}));
        // A damaged entry carries a problem message, and it is compared here word for word.
        QCOMPARE(found[2].problem, QStringLiteral("復元ファイルの形式ではありません。"));
        // Ids are handed out in claim order, so a gets 10 and b gets 11, which are checked below.
        quint64 id = 10;
        for (const auto& e : found) {
            if (e.damaged())
                continue;
            if (answer == "adopt")
                QVERIFY(store.adopt(e.path, id++));
            else if (answer == "discard")
                QVERIFY(store.discard(e.path));
        }
        store.releaseOrphans();
        // The .1.zrec.tmp-x file does not match *.zrec, so it never shows in this list.
        QCOMPARE(QDir(orphan).entryList({"*.zrec"}), leftInOrphan);
        if (answer == "adopt") {
            QCOMPARE(Zun::readRecoveryFile(store.pathFor(10)).text, QByteArray("a"));
            QCOMPARE(Zun::readRecoveryFile(store.pathFor(11)).text, QByteArray("b"));
        }
        // The damaged file is offered (and reported) again by the next start.
        Zun::RecoveryStore next(root);
        QVERIFY(next.open());
        // Because the damaged file is left in place, a later store claims it again.
        QCOMPARE(names(next.claimOrphans()).contains("damaged:3.zrec"), true);
    }

    void foldersWithoutRecoveryFilesAreRemoved()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("recovery");
        // The folder holds only a temporary file and no recovery file, so claiming offers nothing
        // and removes the folder.
        const QString empty = deadSession(root, "555-dead", {});
        QFile temp(empty + "/.1.zrec.tmp-x");
        QVERIFY(temp.open(QIODevice::WriteOnly));
        temp.close();
        Zun::RecoveryStore store(root);
        QVERIFY(store.open());
        QVERIFY(store.claimOrphans().isEmpty());
        QVERIFY(!QFileInfo::exists(empty));
    }

    void defaultRootFollowsTestMode()
    {
        // Only the two ends of the default root are fixed here, leaving the part between them
        // free.
        QVERIFY(Zun::defaultRecoveryRoot().startsWith(QDir::homePath() + "/.qttest/state/"));
        QVERIFY(Zun::defaultRecoveryRoot().endsWith("/ZunforoEE/recovery"));
    }
};

ZUN_TEST(TestRecoveryStore)
#include "tst_recoverystore.moc"
