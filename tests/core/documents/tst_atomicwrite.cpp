#include "documents/core/atomicwrite.h"
#include "documents/core/atomicwrite_p.h"

#include "zunfiles.h"
#include "zuntest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ZunTest::FileSizeLimit;
QStringList entries(const QString& dir)
{
    return ZunTest::folderEntries(dir);
}

} // namespace

class TestAtomicWrite : public QObject {
    Q_OBJECT

private slots:
    // Every case runs twice: with the unnamed temporary file of Linux, and as on a file
    // system that refuses one, where the temporary is named from the start.
    void initTestCase_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("unnamed temporary") << false;
        QTest::newRow("named temporary") << true;
    }
    void init()
    {
        QFETCH_GLOBAL(bool, named);
        Zun::Internal::refuseUnnamedTemporaryFiles(named);
    }
    void cleanup() { Zun::Internal::refuseUnnamedTemporaryFiles(false); }

    void createsNewFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("新しい.txt"));
        const Zun::WriteResult r = Zun::writeFileAtomically(path, "hello\r\n");
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(ZunTest::fileContents(path), QByteArray("hello\r\n"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("新しい.txt")});
        // A new file gets the usual bits (umask applied), not the private ones of the
        // temporary file.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
    }

    void replacesKeepingPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("script.sh"));
        ZunTest::putFile(path, "old contents, longer than the new ones");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0750), 0);

        const Zun::WriteResult r = Zun::writeFileAtomically(path, "new");
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(ZunTest::fileContents(path), QByteArray("new"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0750));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("script.sh")});
    }

    void writesThroughSymbolicLink()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
        const QString real = dir.filePath(QStringLiteral("real/file.txt"));
        const QString link = dir.filePath(QStringLiteral("link.txt"));
        ZunTest::putFile(real, "old");
        QVERIFY(QFile::link(QStringLiteral("real/file.txt"), link));

        QVERIFY(Zun::writeFileAtomically(link, "new").ok);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(ZunTest::fileContents(real), QByteArray("new"));
    }

    void failureLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("target"); // relative to the temporary folder
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder does not exist") << "missing/file.txt"
                                               << "No such file or directory";
        QTest::newRow("target is a folder") << "folder"
                                            << "Is a directory";
        QTest::newRow("parent is a file") << "plain.txt/file.txt"
                                          << "Not a directory";
    }
    void failureLeavesEverythingAsItWas()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        ZunTest::putFile(dir.filePath(QStringLiteral("folder/inside.txt")), "inside");
        ZunTest::putFile(dir.filePath(QStringLiteral("plain.txt")), "plain");
        const QStringList before = entries(dir.path());

        const Zun::WriteResult r = Zun::writeFileAtomically(dir.filePath(target), "new");
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains(reason), qPrintable(r.message));
        QCOMPARE(entries(dir.path()), before);
        QCOMPARE(entries(dir.filePath(QStringLiteral("folder"))),
                 QStringList{QStringLiteral("inside.txt")});
        QCOMPARE(ZunTest::fileContents(dir.filePath(QStringLiteral("plain.txt"))),
                 QByteArray("plain"));
    }

    // The disk fills up half-way through: the old file must survive whole.
    void failedWriteKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.txt"));
        ZunTest::putFile(path, "the old document");
        Zun::WriteResult r;
        {
            FileSizeLimit limit(4096);
            r = Zun::writeFileAtomically(path, QByteArray(64 * 1024, 'x'));
        }
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains(QStringLiteral("File too large")), qPrintable(r.message));
        QCOMPARE(ZunTest::fileContents(path), QByteArray("the old document"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("doc.txt")});
    }

    // A file the user may not write is refused, not replaced behind its back (renaming
    // over it would work in a folder the user may write). Root may write anything, so
    // there the write runs in a child process that has become "nobody".
    void readOnlyFileRefused()
    {
        QTemporaryDir dir;
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString path = dir.filePath(QStringLiteral("locked.txt"));
        ZunTest::putFile(path, "locked");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        if (::geteuid() == 0) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(2);
                const Zun::WriteResult r = Zun::writeFileAtomically(path, "new");
                ::_exit(r.ok ? 1 : 0);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        } else {
            QVERIFY(!Zun::writeFileAtomically(path, "new").ok);
        }
        QCOMPARE(ZunTest::fileContents(path), QByteArray("locked"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("locked.txt")});
    }

    // A save killed midway (the machine's power, the session's end, kill -9) leaves the
    // old file whole and, where the temporary had no name, nothing else. A named one
    // stays, and the next save of that file removes it once it is old.
    void killedWriterLeavesNoTemporary()
    {
        QFETCH_GLOBAL(bool, named);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.txt"));
        ZunTest::putFile(path, "the old document");
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(ready[0]);
            const Zun::ByteProducer halfThenStop = [&](const Zun::ByteSink& sink,
                                                       const Zun::FileRangeSink&) {
                const QByteArray chunk(1 << 20, 'x');
                for (int i = 0; i < 8; ++i)
                    sink(chunk.constData(), chunk.size());
                // Half-way through a large file: the parent kills us here.
                if (::write(ready[1], "w", 1) != 1)
                    ::_exit(2);
                for (;;)
                    ::pause();
                return QString();
            };
            Zun::writeFileAtomically(path, halfThenStop);
            ::_exit(3);
        }
        ::close(ready[1]);
        char c = 0;
        QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
        ::close(ready[0]);
        QCOMPARE(::kill(child, SIGKILL), 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));

        QCOMPARE(ZunTest::fileContents(path), QByteArray("the old document"));
        QStringList left = entries(dir.path());
        left.removeOne(QStringLiteral("big.txt"));
        if (!named) {
            QCOMPARE(left, QStringList());
            return;
        }
        QCOMPARE(left.size(), 1);
        QVERIFY2(left.first().startsWith(QStringLiteral(".big.txt.zun-")),
                 qPrintable(left.first()));
        QCOMPARE(QFileInfo(dir.filePath(left.first())).size(), qint64(8) << 20);
        // Written to a moment ago, it might be another instance's: kept.
        QVERIFY(Zun::writeFileAtomically(path, "newer").ok);
        QCOMPARE(entries(dir.path()).size(), 2);
        setAge(dir.filePath(left.first()), 3600);
        QVERIFY(Zun::writeFileAtomically(path, "newest").ok);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("big.txt")});
        QCOMPARE(ZunTest::fileContents(path), QByteArray("newest"));
    }

    // Which leftovers of killed writers a save removes: only the temporaries of the file
    // it saves, that no running writer holds (by its lock) and that were not written to
    // for a while (a writer of an older version took no lock).
    void staleTemporariesRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("age"); // seconds since it was last written
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("removed");
        QTest::newRow("killed writer's") << ".doc.txt.zun-1k3x9a" << 3600 << false << true;
        QTest::newRow("long ago") << ".doc.txt.zun-z" << 86400 * 30 << false << true;
        QTest::newRow("written to a moment ago") << ".doc.txt.zun-1k3x9a" << 5 << false << false;
        QTest::newRow("its writer still runs") << ".doc.txt.zun-1k3x9a" << 3600 << true << false;
        QTest::newRow("another file's") << ".doc.txt2.zun-1k3x9a" << 3600 << false << false;
        QTest::newRow("another file's, same start") << ".doc.zun-1k3x9a" << 3600 << false << false;
        QTest::newRow("not a name of ours") << ".doc.txt.zun-1K3X9A" << 3600 << false << false;
        QTest::newRow("no number") << ".doc.txt.zun-" << 3600 << false << false;
        QTest::newRow("more after the number")
            << ".doc.txt.zun-1k3x9a.bak" << 3600 << false << false;
    }
    void staleTemporariesRemoved()
    {
        QFETCH(QString, name);
        QFETCH(int, age);
        QFETCH(bool, locked);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.txt"));
        const QString leftover = dir.filePath(name);
        ZunTest::putFile(path, "old");
        ZunTest::putFile(leftover, QByteArray(4096, 'x'));
        setAge(leftover, age);
        // Another open file description: its lock is refused to the writer as to another
        // process.
        const int holder = ::open(QFile::encodeName(leftover).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        if (locked)
            QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);

        const Zun::WriteResult r = Zun::writeFileAtomically(path, "new");
        ::close(holder);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(ZunTest::fileContents(path), QByteArray("new"));
        QCOMPARE(QFileInfo::exists(leftover), !removed);
    }

    // What looks like a leftover but is not a plain file of ours stays: a link by that
    // name (its target neither), or a folder.
    void onlyPlainTemporariesRemoved()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.txt"));
        ZunTest::putFile(path, "old");
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
        ZunTest::putFile(elsewhere, "keep");
        setAge(elsewhere, 3600);
        const QString link = dir.filePath(QStringLiteral(".doc.txt.zun-a1"));
        QVERIFY(QFile::link(elsewhere, link));
        const QString folder = dir.filePath(QStringLiteral(".doc.txt.zun-a2"));
        QVERIFY(QDir().mkdir(folder));
        setAge(folder, 3600);

        QVERIFY(Zun::writeFileAtomically(path, "new").ok);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(ZunTest::fileContents(elsewhere), QByteArray("keep"));
        QVERIFY(QFileInfo(folder).isDir());
    }

private:
    // Sets a file's (not a link's target's) last write `seconds` back.
    static void setAge(const QString& path, int seconds)
    {
        timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= seconds;
        times[1] = times[0];
        QCOMPARE(
            ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW),
            0);
    }
};

ZUN_TEST(TestAtomicWrite)
#include "tst_atomicwrite.moc"
