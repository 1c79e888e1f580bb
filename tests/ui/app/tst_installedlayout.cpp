// The main window of an installed program: settings, groups and projects in the per-user
// root, the manual from the installed data folder, nothing beside the program.
#include "app/ui/zunMainForm.h"
#include "search/ui/zunFindReplaceForm.h"
#include "tools/ui/zunDialogExec.h"
#include "tools/ui/zunEditerOption.h"
#include "tools/ui/zunHelpForm.h"
#include "zuntest.h"

#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>

class TestInstalledLayout : public QObject {
    Q_OBJECT
private slots:
    void windowUsesThePerUserRoot()
    {
        QTemporaryDir dir;
        const QString user = dir.filePath("home/.config/zunforo");
        const QString data = dir.filePath("usr/share/zunforo");
        for (const QString& d :
             {dir.filePath("usr/bin"), data + "/help", user + "/cfg", user + "/ext", user + "/prj"})
            QVERIFY(QDir().mkpath(d));
        QVERIFY(QFile::copy(ZUN_SOURCE_DIR "/resources/ext/java.zkw", user + "/ext/java.zkw"));
        QVERIFY(
            QFile::copy(ZUN_SOURCE_DIR "/resources/help/index.html", data + "/help/index.html"));

        TForm1Zunfor::Options o;
        o.programDir = dir.filePath("usr/bin");
        o.registerInstance = false;
        o.layout.perUser = true;
        o.layout.programDir = o.programDir;
        o.layout.rootDir = user;
        o.layout.dataDir = data;
        o.layout.settingsBaseDir = user + "/bin";
        TForm1Zunfor w(o);

        QCOMPARE(w.probe().rootDir, user);
        QCOMPARE(w.probe().cfgDir, user + "/cfg/");
        QCOMPARE(w.probe().extDir, user + "/ext/");
        QCOMPARE(w.probe().prjDir, user + "/prj/");
        QVERIFY(QFileInfo::exists(user + "/cfg/zunforo.zcf"));
        // "..\ext\java.zkw" of the default settings finds the user's copy; the groups
        // the user does not have are dropped as in any installation.
        QCOMPARE(w.extFiles(), QStringList{user + "/ext/java.zkw"});
        QVERIFY(!QFileInfo::exists(dir.filePath("usr/cfg")));

        // The options dialog writes the group list as the window reads it: relative to the
        // per-user root, so that the next start finds the same groups.
        Zun::setDialogExecHook([](QDialog* d) {
            auto* dialog = qobject_cast<TForm6ZunOption*>(d);
            if (!dialog)
                return 0;
            dialog->show();
            dialog->ButtonOptOK->click();
            return dialog->result();
        });
        w.menuToolEditorOptionClick();
        Zun::setDialogExecHook({});
        QFile cfg(user + "/cfg/zunforo.zcf");
        QVERIFY(cfg.open(QIODevice::ReadOnly));
        QVERIFY2(cfg.readAll().contains("..\\ext\\java.zkw"), "group entry not relative");
        QCOMPARE(w.extFiles(), QStringList{user + "/ext/java.zkw"});

        // The program's own folders are no place to search in: the run starts at home.
        QString startedIn;
        QTimer::singleShot(0, &w, [&] {
            auto* dialog = w.findChild<TForm4FindReplace*>(QStringLiteral("Form4FindReplace"));
            startedIn = dialog->DirectoryText;
            dialog->reject();
        });
        w.menuSearchInFilesClick();
        QCOMPARE(startedIn, QDir::toNativeSeparators(QDir::homePath()));

        w.menuHelpManualOnlineClick();
        auto* help = w.findChild<TForm12ZunHelp*>("Form12ZunHelp");
        QVERIFY(help);
        QCOMPARE(help->helpDir(), data + "/help");
        help->close();
    }
};

ZUN_TEST(TestInstalledLayout)
#include "tst_installedlayout.moc"
