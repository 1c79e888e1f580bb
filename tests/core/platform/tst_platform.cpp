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
