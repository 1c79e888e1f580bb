// Runs the built program in a temporary copy of its installation.
#include "appinstall.h"

#include <QRegularExpression>

namespace {

using Installation = ZunTest::AppInstallation;

QByteArray fixture(const QString& name)
{
    QFile f(ZunTest::dataDir() + "/config/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstStartWritesDefaultFiles()
    {
        Installation inst;
        QProcess* first = inst.start({});
        QVERIFY(inst.waitRegistered(first));
        QTest::qWait(300); // let the first activation save the settings
        // The first activation records where the window was centred; every other byte
        // is the default file's.
        QByteArray cfg = inst.read("app/cfg/zunforo.zcf");
        static const QRegularExpression position("\\[form dim\\]\r\nheight=600;\r\nwidth=800;\r\n"
                                                 "top=\\d+;\r\nleft=\\d+;");
        QVERIFY(QString::fromUtf8(cfg).contains(position));
        cfg = QString::fromUtf8(cfg)
                  .replace(position, "[form dim]\r\nheight=600;\r\nwidth=800;\r\ntop=0;\r\nleft=0;")
                  .toUtf8();
        QCOMPARE(cfg, fixture("zunforo.zcf"));
        QCOMPARE(inst.read("app/cfg/zunforo.zsc"), fixture("zunforo.zsc"));
        QCOMPARE(inst.read("app/cfg/zunforo.zus"), fixture("zunforo.zus"));
        QVERIFY(QFileInfo(inst.path("data/ZunforoEE")).isDir());
        QCOMPARE(first->state(), QProcess::Running);
    }

    void secondStartHandsFilesOver()
    {
        Installation inst;
        QProcess* first = inst.start({});
        QVERIFY(inst.waitRegistered(first));
        QDir(inst.path("home")).mkpath("work");
        {
            QFile f(inst.path("home/work/one.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("first file\n");
        }
        // Relative names mean the second start's own folder.
        QElapsedTimer timer;
        timer.start();
        QProcess* second = inst.start({"one.txt", "new file.txt"}, inst.path("home/work"));
        QVERIFY(second->waitForFinished(30000));
        qInfo("second start ended after %lld ms", timer.elapsed());
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);

        // The answer comes as soon as the names arrived; the files open right after.
        const QString created = inst.path("home/work/new file.txt");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(created).isFile(), 5000);
        QCOMPARE(QFileInfo(created).size(), 0);
        // Both pages are open, in order, after the untitled page of the first start.
        QTRY_COMPARE_WITH_TIMEOUT(inst.lastFileLine(1), inst.path("home/work/one.txt") + "[1,1,1]",
                                  5000);
        QCOMPARE(inst.lastFileLine(2), created + "[1,1,1]");
        QCOMPARE(inst.registryInt("appcnt").value_or(-1), 1);
    }
};

ZUN_TEST(TestStartup)
#include "tst_startup.moc"
