#include "platform/appdirs.h"
#include "platform/handover.h"
#include "platform/instanceregistry.h"
#include "platform/namedlock.h"
#include "zuntest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>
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

    // One per-user folder: the registry lies beside cfg/, ext/ and prj/ of an installed
    // program; an earlier version's file is taken over once.
    void registryFolder()
    {
        const QString config = userConfigDir();
        QVERIFY(!config.isEmpty());
        QCOMPARE(InstanceRegistry::path(), config + "/zunforo/instance.ini");
        QFile::remove(InstanceRegistry::path());
        const QString old = config + "/ZunforoEE/instance.ini";
        QVERIFY(QDir().mkpath(config + "/ZunforoEE"));
        {
            QSettings s(old, QSettings::IniFormat);
            s.setValue("ZunforoEE/appid", 4242);
        }
        QCOMPARE(InstanceRegistry::readInt("appid").value_or(-1), 4242);
        QVERIFY(QFileInfo::exists(InstanceRegistry::path()));
        QVERIFY(!QFileInfo::exists(config + "/ZunforoEE"));
        // From now on only the new file counts.
        QVERIFY(InstanceRegistry::writeInt("appid", 7));
        QVERIFY(!QFileInfo::exists(old));
        QCOMPARE(InstanceRegistry::readInt("appid").value_or(-1), 7);
    }

    // Without a runtime folder from the system, one under /tmp is used only while it is
    // this user's alone; otherwise a private one takes its place, found again by the next
    // instance through the record, and trusted only while it stays private.
    void fallbackRuntimeDir_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("usable");
        QTest::newRow("missing: made private") << "missing" << true;
        QTest::newRow("ours with 0700") << "0700" << true;
        QTest::newRow("ours with 0755") << "0755" << false;
        QTest::newRow("others may write") << "0777" << false;
        QTest::newRow("a link to a private folder") << "link" << false;
        QTest::newRow("another user's folder") << "foreign" << false;
        QTest::newRow("a file") << "file" << false;
    }
    void fallbackRuntimeDir()
    {
        QFETCH(QString, setup);
        QFETCH(bool, usable);
        QTemporaryDir tmp;
        // Without root a folder cannot be given to another user: the choice is then made
        // as another user, for whom the folder this test makes is someone else's.
        const bool asAnother = setup == "foreign" && ::geteuid() != 0;
        const uid_t user = asAnother ? ::getuid() + 1 : ::getuid();
        const QString usual = tmp.filePath(QStringLiteral("zunforo-%1").arg(user));
        const QByteArray u = QFile::encodeName(usual);
        if (setup == "0700" || setup == "0755" || setup == "0777" || setup == "foreign") {
            QCOMPARE(::mkdir(u.constData(), 0700), 0);
            QCOMPARE(::chmod(u.constData(), setup == "0755"   ? 0755
                                            : setup == "0777" ? 0777
                                                              : 0700),
                     0);
        }
        if (setup == "foreign" && !asAnother)
            QCOMPARE(::chown(u.constData(), 65534, 65534), 0);
        if (setup == "link") {
            QVERIFY(QDir(tmp.path()).mkdir("real"));
            QVERIFY(QFile::setPermissions(tmp.filePath("real"),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(isPrivateDir(tmp.filePath("real")));
            QVERIFY(QFile::link(tmp.filePath("real"), usual));
        }
        if (setup == "file") {
            QFile f(usual);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }

        QString record;
        const auto recorded = [&record] { return record; };
        const auto keep = [&record](const QString& d) { record = d; };
        const RuntimeDirChoice c = chooseFallbackRuntimeDir(tmp.path(), recorded, keep, user);
        if (asAnother) {
            // The folders made in its place belong to this test's user, not to the one it
            // asked as: only the refusal can be seen.
            QVERIFY(c.dir != usual);
            QVERIFY(c.notice.contains(usual));
            return;
        }
        if (usable) {
            QCOMPARE(c.dir, usual);
            QVERIFY(c.notice.isEmpty());
            QVERIFY(isPrivateDir(usual));
            QVERIFY(record.isEmpty());
            return;
        }
        QVERIFY(c.dir.startsWith(usual + "-"));
        QVERIFY(isPrivateDir(c.dir));
        QCOMPARE(record, c.dir);
        QVERIFY(c.notice.contains(usual));
        QVERIFY(c.notice.contains(c.dir));
        // The next instance finds the same folder.
        QCOMPARE(chooseFallbackRuntimeDir(tmp.path(), recorded, keep).dir, c.dir);
        // A recorded folder that is no longer private, or not one of ours, is not trusted.
        QCOMPARE(::chmod(QFile::encodeName(c.dir).constData(), 0755), 0);
        const QString second = chooseFallbackRuntimeDir(tmp.path(), recorded, keep).dir;
        QVERIFY(second != c.dir && isPrivateDir(second));
        record = tmp.filePath("real");
        const QString third = chooseFallbackRuntimeDir(tmp.path(), recorded, keep).dir;
        QVERIFY(third.startsWith(usual + "-") && third != second);
    }

    void handOverRoundTrip_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("no names") << QStringList();
        QTest::newRow("plain and with caret") << QStringList{"/a b.txt", "/c.txt[1,20,3]"};
        // POSIX names may hold line breaks and colons: they must not split a name.
        QTest::newRow("line breaks and colons")
            << QStringList{"/x\nnot a name.txt", "/y\r\n3:z", "/12:34\n"};
        QTest::newRow("non-ASCII and an empty argument")
            << QStringList{QString::fromUtf8("/データ/表.txt"), QString()};
    }
    void handOverRoundTrip()
    {
        QFETCH(QStringList, names);
        HandOverServer server;
        const qint64 id = 900000 + ::getpid() % 1000;
        QVERIFY(server.listen(id));
        QList<std::pair<int, QStringList>> received;
        connect(&server, &HandOverServer::handOverReceived, this,
                [&received](int m, const QStringList& n) {
                    received.append({m, n});
                });
        auto reply = QtConcurrent::run([id, names] {
            return sendHandOver(id, {kHandOverMessage, names}, 5000);
        });
        QTRY_VERIFY_WITH_TIMEOUT(reply.isFinished(), 5000);
        QVERIFY(reply.result());
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0].first, kHandOverMessage);
        QCOMPARE(received[0].second, names);
    }

    void handOverToNobodyGivesUp()
    {
        const qint64 id = 905000 + ::getpid() % 1000;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!sendHandOver(id, {kHandOverMessage, {"/a.txt"}}, 500));
        QVERIFY(timer.elapsed() < 3000);
    }

    // A peer that does not speak the protocol, or sends more than any start can, is
    // dropped without a word and without reaching the window.
    void handOverDropsBadPeers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a number") << QByteArray("not a number\n");
        QTest::newRow("negative count") << QByteArray("6024\n-1\n");
        QTest::newRow("too many names") << QByteArray("6024\n999999\n");
        QTest::newRow("name longer than its length") << QByteArray("6024\n1\n3:abcd\n");
        QTest::newRow("length beyond the limit") << QByteArray("6024\n1\n9999999:");
        QTest::newRow("endless first line") << QByteArray(100, '1');
        QTest::newRow("request beyond the size limit")
            << QByteArray("6024\n100000\n") +
                   QByteArray("65536:" + QByteArray(65536, 'x') + "\n").repeated(260);
    }
    void handOverDropsBadPeers()
    {
        QFETCH(QByteArray, bytes);
        HandOverServer server;
        const qint64 id = 910000 + ::getpid() % 1000;
        QVERIFY(server.listen(id));
        int count = 0;
        connect(&server, &HandOverServer::handOverReceived, this, [&count] { ++count; });
        QLocalSocket s;
        s.connectToServer(handOverSocketPath(id));
        QVERIFY(s.waitForConnected(2000));
        s.write(bytes);
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), QLocalSocket::UnconnectedState, 5000);
        QVERIFY(!s.readAll().contains("ok"));
        QCOMPARE(count, 0);
    }

    // Whatever the handler does (a message box's nested event loop in which the peer
    // leaves and its socket is deleted, or closing the window and with it the server),
    // the peer already has its answer and the server does not touch what is gone.
    void handOverHandlerMayBlockOrDelete_data()
    {
        QTest::addColumn<bool>("deleteServer");
        QTest::newRow("nested event loop until the peer left") << false;
        QTest::newRow("handler deletes the server") << true;
    }
    void handOverHandlerMayBlockOrDelete()
    {
        QFETCH(bool, deleteServer);
        auto* server = new HandOverServer;
        QPointer<HandOverServer> guard(server);
        const qint64 id = 920000 + ::getpid() % 1000;
        QVERIFY(server->listen(id));
        QFuture<bool> reply;
        bool answeredWhileHandling = false;
        int handled = 0;
        connect(server, &HandOverServer::handOverReceived, this, [&] {
            ++handled;
            QElapsedTimer timer;
            timer.start();
            while (!reply.isFinished() && timer.elapsed() < 5000)
                QTest::qWait(10);
            answeredWhileHandling = reply.isFinished();
            // Let the server see the peer leave and delete its socket meanwhile.
            QTest::qWait(100);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (deleteServer)
                delete server;
        });
        reply = QtConcurrent::run([id] {
            return sendHandOver(id, {kHandOverMessage, {"/a"}}, 5000);
        });
        QTRY_COMPARE_WITH_TIMEOUT(handled, 1, 5000);
        QVERIFY(answeredWhileHandling);
        QVERIFY(reply.result());
        QCOMPARE(guard.isNull(), deleteServer);
        if (deleteServer)
            return;
        // The server still serves the next start.
        auto again = QtConcurrent::run([id] {
            return sendHandOver(id, {kHandOverMessage, {"/b"}}, 5000);
        });
        QTRY_VERIFY_WITH_TIMEOUT(again.isFinished(), 5000);
        QVERIFY(again.result());
        QTRY_COMPARE(handled, 2);
        delete server;
    }
};

ZUN_TEST(TestPlatform)
#include "tst_platform.moc"
