// The program as `cmake --install` lays it out under /usr, started from there: its
// settings go to the user's config folder, seeded from the installed defaults.
#include "appinstall.h"
#include "zuntest.h"

#include "installdirs.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesUnder(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

class TestInstalled : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DESTDIR", path("stage"));
        install.setProcessEnvironment(env);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(ZUN_CMAKE_COMMAND, {"--install", ZUN_BUILD_DIR, "--prefix", "/usr"});
        QVERIFY(install.waitForFinished(60000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    }

    void installedFiles()
    {
        const QString id = QStringLiteral(ZUN_APP_ID);
        QStringList expected{"usr/bin/zunforo",
                             "usr/share/applications/" + id + ".desktop",
                             "usr/share/icons/hicolor/scalable/apps/" + id + ".svg",
                             "usr/share/metainfo/" + id + ".metainfo.xml",
                             "usr/share/zunforo/cfg/zunforo.zcf",
                             "usr/share/zunforo/cfg/zunforo.zsc",
                             "usr/share/zunforo/cfg/zunforo.zus"};
        for (const int size : {16, 24, 32, 48, 64, 128, 256})
            expected << QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/").arg(size) + id +
                            ".png";
        for (const QString& f : QDir(ZUN_SOURCE_DIR "/resources/ext").entryList(QDir::Files))
            expected << "usr/share/zunforo/ext/" + f;
        for (const QString& f : QDir(ZUN_SOURCE_DIR "/resources/help").entryList(QDir::Files))
            expected << "usr/share/zunforo/help/" + f;
        expected.sort();
        QCOMPARE(filesUnder(path("stage")), expected);
        QVERIFY(QFileInfo(path("stage/usr/bin/zunforo")).isExecutable());
        // The seeded settings are the ones the program writes itself when a file is missing.
        for (const char* name : {"zunforo.zcf", "zunforo.zsc", "zunforo.zus"})
            QCOMPARE(readFile(path("stage/usr/share/zunforo/cfg/") + name),
                     readFile(ZunTest::dataDir() + "/config/" + name));
    }

    // scripts/deps.sh installs the validators: without them the check fails, except on a
    // machine that manages its own packages (ZUN_SKIP_DEPS), where it is reported.
    void validators_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");
        const QString id = QStringLiteral(ZUN_APP_ID);
        QTest::newRow("desktop entry")
            << "desktop-file-validate"
            << QStringList{path("stage/usr/share/applications/" + id + ".desktop")};
        QTest::newRow("AppStream")
            << "appstreamcli"
            << QStringList{"validate", "--no-net",
                           path("stage/usr/share/metainfo/" + id + ".metainfo.xml")};
    }
    void validators()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        const QString exe = QStandardPaths::findExecutable(tool);
        if (exe.isEmpty()) {
            const QByteArray skipDeps = qgetenv("ZUN_SKIP_DEPS");
            if (!skipDeps.isEmpty() && skipDeps != "0")
                QSKIP(qPrintable(tool + " is not installed (ZUN_SKIP_DEPS is set)"));
            QFAIL(qPrintable(tool + " is not installed (scripts/deps.sh installs it)"));
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(exe, args);
        QVERIFY(p.waitForFinished(30000));
        const QByteArray out = p.readAll();
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, out.constData());
        // desktop-file-validate passes with warnings: none are allowed here, nor the hint
        // about several main categories (the entry would show in several menus).
        QVERIFY2(!out.contains("error:") && !out.contains("warning:") &&
                     !out.contains("more than one main category"),
                 out.constData());
    }

    // Root may write /usr, and the tree here is writable too: the share folder alone must
    // send the settings to the user's folder. The stock "[extensionfile]" entries must
    // find the seeded groups there, or the first save would drop them.
    void firstStartUsesTheUserFolder()
    {
        for (const char* sub : {"home", "config", "data", "run"})
            QDir().mkpath(path(sub));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile text(path("home/a.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("installed\n");
        text.close();
        // A user's own group file is never replaced by the default.
        QDir().mkpath(path("config/zunforo/ext"));
        QFile mine(path("config/zunforo/ext/c.zkw"));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write(readFile(ZUN_SOURCE_DIR "/resources/ext/c.zkw") + "\r\n");
        mine.close();
        const QByteArray myGroup = readFile(path("config/zunforo/ext/c.zkw"));

        QProcess p;
        p.setProcessEnvironment(ZunTest::isolatedEnvironment(QDir(m_dir.path())));
        p.setWorkingDirectory(path("home"));
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(path("stage/usr/bin/zunforo"), {"a.txt"});
        QVERIFY(p.waitForStarted());
        const QString cfg = path("config/zunforo/cfg/zunforo.zcf");
        QElapsedTimer t;
        t.start();
        // The open page is recorded in "[lastfile]" at the first activation's save.
        const QByteArray page = path("home/a.txt").toUtf8() + "[1,1,1];";
        while (t.elapsed() < 20000 && p.state() == QProcess::Running &&
               !readFile(cfg).contains(page))
            QTest::qWait(50);
        const QByteArray saved = readFile(cfg);
        p.kill();
        p.waitForFinished(3000);
        QVERIFY2(saved.contains(page), saved.right(400).constData());
        for (const char* group : {"c", "pascal", "java", "vb", "html", "sql", "php"}) {
            QVERIFY2(saved.contains(QByteArray("..\\ext\\") + group + ".zkw;"), group);
            QVERIFY(QFileInfo::exists(path("config/zunforo/ext/") + group + ".zkw"));
        }
        QCOMPARE(readFile(path("config/zunforo/ext/c.zkw")), myGroup);
        QVERIFY(QFileInfo(path("config/zunforo/prj")).isDir());
        QVERIFY(QFileInfo::exists(path("config/zunforo/cfg/zunforo.zsc")));
        QVERIFY(!QFileInfo::exists(path("stage/usr/cfg")));
        // Every per-user file of the program, the instance registry too, in one folder.
        QCOMPARE(QDir(path("config")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{"zunforo"});
        QVERIFY(QFileInfo::exists(path("config/zunforo/instance.ini")));
    }

private:
    QString path(const QString& rel) const { return m_dir.filePath(rel); }
    QTemporaryDir m_dir;
};

ZUN_TEST(TestInstalled)
#include "tst_installed.moc"
