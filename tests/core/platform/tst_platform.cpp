#include "platform/atomicfile.h"
#include "platform/handover.h"
#include "platform/instanceregistry.h"
#include "platform/namedlock.h"
#include "zuntest.h"

#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>

using namespace Zun;

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void namedLocks()
    {
        const QString name = QStringLiteral("ZunTestLock%1").arg(::getpid());
        QVERIFY(!namedLockExists(name)); // taken now
        QVERIFY(namedLockExists(name));  // held by this process
        releaseNamedLock(name);
        QVERIFY(!namedLockExists(name));
        releaseNamedLock(name);
    }

    void atomicWriteReplacesAndKeepsPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.txt");
        QVERIFY(writeFileAtomically(path, "old").ok);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const WriteResult r = writeFileAtomically(path, "new content");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(readAll(path), QByteArray("new content"));
        const auto perms = QFile::permissions(path);
        QVERIFY(perms & QFile::ReadGroup);
        QVERIFY(!(perms & (QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.txt"});
    }

    void atomicWriteFailureKeepsOldFile()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("sub");
        const WriteResult toDir = writeFileAtomically(dir.filePath("sub"), "x");
        QVERIFY(!toDir.ok);
        QVERIFY(!toDir.error.isEmpty());
        QVERIFY(QFileInfo(dir.filePath("sub")).isDir());
        const WriteResult noFolder = writeFileAtomically(dir.filePath("none/a.txt"), "x");
        QVERIFY(!noFolder.ok);
        QVERIFY(!noFolder.error.isEmpty());
    }

    void registryValues()
    {
        QVERIFY(InstanceRegistry::writeString("files", "/a b.txt\r\n/c.txt\r\n"));
        QCOMPARE(InstanceRegistry::readString("files").value_or(QString()),
                 QStringLiteral("/a b.txt\r\n/c.txt\r\n"));
        QVERIFY(InstanceRegistry::writeInt("appcnt", 3));
        QCOMPARE(InstanceRegistry::readInt("appcnt").value_or(-1), 3);
        QVERIFY(InstanceRegistry::writeString("appcnt", "x"));
        QVERIFY(!InstanceRegistry::readInt("appcnt"));
        QVERIFY(!InstanceRegistry::readInt("nosuchvalue"));
    }

    void handOverRoundTrip()
    {
        HandOverServer server;
        const qint64 id = 900000 + ::getpid() % 1000;
        QVERIFY(server.listen(id));
        QList<int> received;
        connect(&server, &HandOverServer::messageReceived, this,
                [&received](int m) { received << m; });
        auto reply = QtConcurrent::run([id] { return sendHandOver(id, kHandOverMessage, 5000); });
        QTRY_VERIFY_WITH_TIMEOUT(reply.isFinished(), 5000);
        QVERIFY(reply.result());
        QCOMPARE(received, QList<int>{kHandOverMessage});
        // Nobody listening: the sender gives up instead of hanging.
        QVERIFY(!sendHandOver(id + 1, kHandOverMessage, 500));
    }

    void handOverRejectsGarbage()
    {
        HandOverServer server;
        const qint64 id = 910000 + ::getpid() % 1000;
        QVERIFY(server.listen(id));
        int count = 0;
        connect(&server, &HandOverServer::messageReceived, this, [&count](int) { ++count; });
        QLocalSocket s;
        s.connectToServer(handOverSocketPath(id));
        QVERIFY(s.waitForConnected(2000));
        s.write("not a number\n");
        s.flush();
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), QLocalSocket::UnconnectedState, 3000);
        QCOMPARE(count, 0);
    }
};

ZUN_TEST(TestPlatform)
#include "tst_platform.moc"
