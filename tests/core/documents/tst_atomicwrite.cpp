#include "documents/core/atomicwrite.h"

#include "zunfiles.h"
#include "zuntest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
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
};

ZUN_TEST(TestAtomicWrite)
#include "tst_atomicwrite.moc"
