#include "config/core/settings.h"
#include "platform/installlayout.h"
#include "zuntest.h"

#include "installdirs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

using namespace Zun;

namespace {

// A folder tree in a temporary folder that an unprivileged user may enter too.
class Tree {
public:
    Tree()
    {
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther);
    }
    // Folders made read-only must be writable again for the clean-up of a non-root run.
    ~Tree()
    {
        QDirIterator it(m_dir.path(), QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::setPermissions(it.next(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
    }
    QString path(const QString& rel) const { return QDir::cleanPath(m_dir.filePath(rel)); }
    void mkdir(const QString& rel) const { QDir().mkpath(path(rel)); }
    void write(const QString& rel, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path(rel)).path());
        QFile f(path(rel));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read(const QString& rel) const
    {
        QFile f(path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private:
    QTemporaryDir m_dir;
};

// The probe of a tree: every folder writable except those listed (relative to the tree).
LayoutProbe probeFor(const Tree& tree, const QString& configHome, const QStringList& readOnly)
{
    LayoutProbe p;
    p.configHome = configHome;
    p.home = tree.path("home");
    QStringList locked;
    for (const QString& rel : readOnly)
        locked << tree.path(rel);
    p.isWritable = [locked](const QString& dir) { return !locked.contains(QDir::cleanPath(dir)); };
    return p;
}

// The installed data folder of a program in prefix/bin.
QString installedData(const QString& prefix)
{
    return QDir::cleanPath(prefix + "/bin/" + ZUN_DATA_FROM_BIN);
}

} // namespace

class TestInstallLayout : public QObject {
    Q_OBJECT
private slots:
    // Paths in the table are relative to the fixture; "$data" is the installed data folder
    // of a program in "usr/bin".
    void decide_data()
    {
        QTest::addColumn<QStringList>("dirs");     // folders that exist
        QTest::addColumn<QStringList>("readOnly"); // folders the probe calls unwritable
        QTest::addColumn<QString>("configHome");   // "" unset, "/..." under the fixture
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("perUser");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("data");

        QTest::newRow("build tree") << QStringList{"app/bin", "app/cfg"} << QStringList() << ""
                                    << "app/bin" << false << "app"
                                    << "app";
        QTest::newRow("build tree before the first start")
            << QStringList{"app/bin"} << QStringList() << ""
            << "app/bin" << false << "app"
            << "app";
        QTest::newRow("unwritable cfg")
            << QStringList{"app/bin", "app/cfg"} << QStringList{"app/cfg"} << "/xdg"
            << "app/bin" << true << "xdg/zunforo"
            << "app";
        // The root folder is writable but cfg is not: the settings must not move there.
        QTest::newRow("unwritable cfg in a writable root")
            << QStringList{"app/bin", "app/cfg"} << QStringList{"app/cfg"} << ""
            << "app/bin" << true << "home/.config/zunforo"
            << "app";
        QTest::newRow("no cfg in an unwritable root")
            << QStringList{"opt/z/bin"} << QStringList{"opt/z"} << ""
            << "opt/z/bin" << true << "home/.config/zunforo"
            << "opt/z";
        // Root may write /usr: the share folder alone decides.
        QTest::newRow("installed, prefix writable")
            << QStringList{"usr/bin", "$data"} << QStringList() << "/xdg"
            << "usr/bin" << true << "xdg/zunforo"
            << "$data";
        QTest::newRow("installed, XDG_CONFIG_HOME unset")
            << QStringList{"usr/bin", "$data"} << QStringList{"usr", "usr/bin"} << ""
            << "usr/bin" << true << "home/.config/zunforo"
            << "$data";
        QTest::newRow("installed, relative XDG_CONFIG_HOME ignored")
            << QStringList{"usr/bin", "$data"} << QStringList() << "rel/config"
            << "usr/bin" << true << "home/.config/zunforo"
            << "$data";
        QTest::newRow("installed with a cfg beside bin")
            << QStringList{"usr/bin", "usr/cfg", "$data"} << QStringList() << "/xdg"
            << "usr/bin" << true << "xdg/zunforo"
            << "$data";
    }
    void decide()
    {
        QFETCH(QStringList, dirs);
        QFETCH(QStringList, readOnly);
        QFETCH(QString, configHome);
        QFETCH(QString, program);
        QFETCH(bool, perUser);
        QFETCH(QString, root);
        QFETCH(QString, data);
        Tree tree;
        const auto resolve = [&](const QString& rel) {
            return rel == "$data" ? installedData(tree.path("usr")) : tree.path(rel);
        };
        for (const QString& d : dirs)
            QDir().mkpath(resolve(d));
        const QString xdg = configHome.startsWith('/') ? tree.path(configHome.mid(1)) : configHome;

        const InstallLayout l =
            decideInstallLayout(tree.path(program), probeFor(tree, xdg, readOnly));
        QCOMPARE(l.perUser, perUser);
        QCOMPARE(l.programDir, tree.path(program));
        QCOMPARE(l.rootDir, resolve(root));
        QCOMPARE(l.dataDir, resolve(data));
        QCOMPARE(l.helpDir(), resolve(data) + "/help");
        // One settings file means the same in both layouts: the stock group entries reach
        // the root's ext folder, whichever it is.
        QCOMPARE(resolveCfgPath(l.settingsBaseDir, "..\\ext\\c.zkw"), l.rootDir + "/ext/c.zkw");
        QCOMPARE(resolveCfgPath(l.settingsBaseDir, "../cfg/zunforo.zcf"),
                 l.rootDir + "/cfg/zunforo.zcf");
        QVERIFY(QFileInfo(resolveCfgPath(l.settingsBaseDir, "/abs/x.zkw")).isAbsolute());
    }

    // The real check, without the seam: a folder tree that the user cannot write (root is
    // checked as "nobody", since root may write anything).
    void decideOnReadOnlyTree()
    {
        Tree tree;
        tree.mkdir("opt/z/bin");
        tree.mkdir("opt/z/cfg");
        const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(tree.path("opt/z/cfg"), readOnly));
        QVERIFY(QFile::setPermissions(tree.path("opt/z"), readOnly));
        const QString program = tree.path("opt/z/bin");
        const QString home = tree.path("home");
        QVERIFY(ZunTest::asUnprivileged([&] {
            LayoutProbe p = systemLayoutProbe();
            p.configHome.clear();
            p.home = home;
            const InstallLayout l = decideInstallLayout(program, p);
            return l.perUser && l.rootDir == home + "/.config/zunforo";
        }));
        // The same tree, writable: the build layout.
        QVERIFY(QFile::setPermissions(tree.path("opt/z/cfg"), readOnly | QFileDevice::WriteOwner));
        if (::geteuid() == 0)
            QVERIFY(::chown(QFile::encodeName(tree.path("opt/z/cfg")).constData(), 65534, 65534) ==
                    0);
        QVERIFY(ZunTest::asUnprivileged([&] {
            const InstallLayout l = decideInstallLayout(program, systemLayoutProbe());
            return !l.perUser && l.rootDir == QFileInfo(program).path();
        }));
    }

    void seedCopiesWhatIsMissing()
    {
        Tree tree;
        const QString data = installedData(tree.path("usr"));
        tree.write("share-src/cfg/zunforo.zcf", "site defaults");
        tree.write("share-src/ext/c.zkw", "stock c");
        tree.write("share-src/ext/java.zkw", "stock java");
        tree.write("share-src/ext/more/x.zkw", "nested");
        QDir().mkpath(QFileInfo(data).path());
        QVERIFY(QDir().rename(tree.path("share-src"), data));
        // Installed files are read-only for everyone; the copies must be the user's.
        QVERIFY(QFile::setPermissions(data + "/ext/java.zkw", QFileDevice::ReadOwner |
                                                                  QFileDevice::ReadGroup |
                                                                  QFileDevice::ReadOther));
        tree.mkdir("usr/bin");
        // The user changed one group and replaced another with a link that leads nowhere.
        tree.write("xdg/zunforo/ext/c.zkw", "my c");
        tree.mkdir("xdg/zunforo/ext/more");
        QVERIFY(QFile::link(tree.path("nowhere.zkw"), tree.path("xdg/zunforo/ext/more/x.zkw")));

        const InstallLayout l =
            decideInstallLayout(tree.path("usr/bin"), probeFor(tree, tree.path("xdg"), {}));
        QVERIFY(l.perUser);
        const SeedResult r = seedUserRoot(l);
        QVERIFY2(r.failures.isEmpty(), qPrintable(r.failures.join('\n')));
        QCOMPARE(seedFailureMessage(l, r), QString());
        QStringList copied = r.copied;
        copied.sort();
        QCOMPARE(copied, (QStringList{tree.path("xdg/zunforo/cfg/zunforo.zcf"),
                                      tree.path("xdg/zunforo/ext/java.zkw")}));
        QCOMPARE(tree.read("xdg/zunforo/cfg/zunforo.zcf"), QByteArray("site defaults"));
        QCOMPARE(tree.read("xdg/zunforo/ext/c.zkw"), QByteArray("my c"));
        QVERIFY(QFileInfo(tree.path("xdg/zunforo/ext/more/x.zkw")).isSymLink());
        QVERIFY(QFileInfo(tree.path("xdg/zunforo/ext/java.zkw")).permissions() &
                QFileDevice::WriteOwner);
        QVERIFY(QFileInfo(tree.path("xdg/zunforo/prj")).isDir());
        // Folders the seeding creates are the user's alone.
        QCOMPARE(QFileInfo(tree.path("xdg/zunforo/prj")).permissions() & 0x0077, 0);

        // A later start: a file the user deleted comes back, nothing else is touched.
        QVERIFY(QFile::remove(tree.path("xdg/zunforo/ext/java.zkw")));
        tree.write("xdg/zunforo/cfg/zunforo.zcf", "mine");
        const SeedResult again = seedUserRoot(l);
        QCOMPARE(again.copied, QStringList{tree.path("xdg/zunforo/ext/java.zkw")});
        QCOMPARE(tree.read("xdg/zunforo/cfg/zunforo.zcf"), QByteArray("mine"));
    }

    void seedLeavesTheBuildTreeAlone()
    {
        Tree tree;
        tree.mkdir("app/bin");
        tree.write("app/ext/c.zkw", "stock");
        const InstallLayout l =
            decideInstallLayout(tree.path("app/bin"), probeFor(tree, tree.path("xdg"), {}));
        QVERIFY(!l.perUser);
        const SeedResult r = seedUserRoot(l);
        QVERIFY(r.copied.isEmpty() && r.failures.isEmpty());
        QVERIFY(!QFileInfo::exists(tree.path("xdg")));
        QVERIFY(!QFileInfo::exists(tree.path("app/cfg")));
    }

    // A config folder that the user cannot write: the root is reported once with the
    // system's reason, and the message names it.
    void seedFailureIsReported()
    {
        Tree tree;
        tree.mkdir("usr/bin");
        QDir().mkpath(installedData(tree.path("usr")) + "/ext");
        tree.write("locked/.keep", "");
        QVERIFY(QFile::setPermissions(tree.path("locked"),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString program = tree.path("usr/bin");
        const QString xdg = tree.path("locked/config");
        QVERIFY(ZunTest::asUnprivileged([&] {
            LayoutProbe p = systemLayoutProbe();
            p.configHome = xdg;
            const InstallLayout l = decideInstallLayout(program, p);
            const SeedResult r = seedUserRoot(l);
            const QString message = seedFailureMessage(l, r);
            return r.failures.size() == 1 && r.copied.isEmpty() &&
                   r.failures[0].startsWith(xdg + "/zunforo\n") &&
                   r.failures[0].size() > (xdg + "/zunforo\n").size() &&
                   message.contains(QStringLiteral("ユーザー設定フォルダー")) &&
                   message.contains(xdg + "/zunforo");
        }));
    }

    // A file where a folder belongs blocks that folder only: the others are still seeded.
    void seedGoesOnPastABlockedFolder()
    {
        Tree tree;
        tree.mkdir("usr/bin");
        const QString data = installedData(tree.path("usr"));
        QDir().mkpath(data + "/cfg");
        QDir().mkpath(data + "/ext");
        QFile::copy(ZUN_SOURCE_DIR "/resources/ext/c.zkw", data + "/ext/c.zkw");
        QFile::copy(ZUN_SOURCE_DIR "/resources/ext/c.zkw", data + "/cfg/zunforo.zcf");
        tree.write("xdg/zunforo/cfg", "not a folder");
        const InstallLayout l =
            decideInstallLayout(tree.path("usr/bin"), probeFor(tree, tree.path("xdg"), {}));
        const SeedResult r = seedUserRoot(l);
        QCOMPARE(r.failures.size(), 1);
        QVERIFY2(r.failures[0].startsWith(tree.path("xdg/zunforo/cfg") + "\n"),
                 qPrintable(r.failures[0]));
        QCOMPARE(r.copied, QStringList{tree.path("xdg/zunforo/ext/c.zkw")});
        QCOMPARE(tree.read("xdg/zunforo/cfg"), QByteArray("not a folder"));
        QVERIFY(seedFailureMessage(l, r).contains(tree.path("xdg/zunforo/cfg")));
    }
};

ZUN_TEST(TestInstallLayout)
#include "tst_installlayout.moc"
