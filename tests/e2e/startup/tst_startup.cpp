// Runs the built program in a temporary copy of its installation.
#include "zuntest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

namespace {

class Installation {
public:
    Installation()
    {
        const QDir app(QStringLiteral(ZUN_APP_DIR));
        QDir root(m_dir.path());
        for (const char* sub : {"app/bin", "app/cfg", "app/ext", "app/prj", "home", "config",
                                "data", "run"})
            root.mkpath(sub);
        QFile::copy(app.filePath("bin/zunforo"), path("app/bin/zunforo"));
        QFile::setPermissions(path("app/bin/zunforo"), QFile::ReadOwner | QFile::ExeOwner);
        for (const QString& f : QDir(app.filePath("ext")).entryList(QDir::Files))
            QFile::copy(app.filePath("ext/" + f), path("app/ext/" + f));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~Installation()
    {
        for (QProcess* p : std::as_const(m_processes)) {
            p->kill();
            p->waitForFinished(3000);
            delete p;
        }
    }
    QString path(const QString& rel) const { return m_dir.filePath(rel); }
    QByteArray read(const QString& rel) const
    {
        QFile f(path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QProcess* start(const QStringList& args, const QString& workDir = QString())
    {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", path("home"));
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_DATA_HOME", path("data"));
        env.insert("XDG_RUNTIME_DIR", path("run"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(workDir.isEmpty() ? path("home") : workDir);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(path("app/bin/zunforo"), args);
        m_processes << p;
        return p;
    }

    std::optional<qint64> registryInt(const QString& key) const
    {
        QSettings s(path("config/ZunforoEE/instance.ini"), QSettings::IniFormat);
        bool ok = false;
        const qint64 v = s.value("ZunforoEE/" + key).toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }

    bool waitRegistered(QProcess* p) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            if (registryInt("appid") == p->processId())
                return true;
            QTest::qWait(50);
        }
        return false;
    }

private:
    QTemporaryDir m_dir;
    QList<QProcess*> m_processes;
};

QByteArray fixture(const QString& name)
{
    QFile f(ZunTest::dataDir() + "/config/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString lastFileLine(const QByteArray& cfg, int n)
{
    const QString text = QString::fromUtf8(cfg);
    const qsizetype section = text.indexOf("[lastfile]");
    const QString key = QStringLiteral("file%1=").arg(n);
    const qsizetype k = text.indexOf(key, section);
    return text.mid(k + key.size(), text.indexOf(';', k) - k - key.size());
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

        const QString created = inst.path("home/work/new file.txt");
        QVERIFY(QFileInfo(created).isFile());
        QCOMPARE(QFileInfo(created).size(), 0);
        // Both pages are open, in order, after the untitled page of the first start.
        QTRY_COMPARE_WITH_TIMEOUT(lastFileLine(inst.read("app/cfg/zunforo.zcf"), 1),
                                  inst.path("home/work/one.txt") + "[1,1,1]", 5000);
        QCOMPARE(lastFileLine(inst.read("app/cfg/zunforo.zcf"), 2), created + "[1,1,1]");
        QCOMPARE(inst.registryInt("appcnt").value_or(-1), 1);
    }
};

ZUN_TEST(TestStartup)
#include "tst_startup.moc"
