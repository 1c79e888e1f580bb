// The console in a document with a real /bin/sh, started from the editor and project
// popups, and the calculator on Enter.
#include "app/ui/zunMainForm.h"
#include "console/ui/zunCommandWindow.h"
#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "projects/core/projectmodel.h"
#include "projects/ui/zunTreeView.h"
#include "tools/ui/zunListBox.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zuntest.h"

#include <QProcess>

#include <QAction>

using namespace Zun;

namespace {

// A folder name that runs commands wherever it is pasted into a command line.
const QString kFolder = QStringLiteral("we;touch pwned $(touch pwned2) dir");
const QString kExitLine = QStringLiteral("--- Exit Command Window...See You!");

struct ConsolePage : ZunTest::OpenedPage {
    QStringList messages;

    ConsolePage()
    {
        setMessageHook([this](const MessageRequest& m) {
            messages << m.text;
            return m.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok;
        });
    }
    ~ConsolePage()
    {
        form.reset();
        setMessageHook({});
    }
    // A file in the awkward folder, opened and focused.
    bool openInFolder(const QByteArray& text = "first line\n")
    {
        return open("work/" + kFolder + "/a.txt", text);
    }
    QString folder() const { return inst.path("work/" + kFolder); }
    TZunCommandWindow* console() const { return edit->CommandWindow(); }
    QStringList history() const
    {
        return form->findChild<TZunListBox*>("ListBoxZunCommandHistory")->lines();
    }
    void run(const char* action)
    {
        QAction* a = form->menuAction(QLatin1String(action));
        QVERIFY2(a, action);
        a->trigger();
    }
    // The interpreter's prompt has arrived and ends the output.
    bool waitForPrompt()
    {
        return QTest::qWaitFor([this] { return !console()->LineSnapshot.isEmpty(); }, 5000);
    }
    void type(const QString& command)
    {
        QTest::keyClicks(edit, command);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    bool nothingPwned() const
    {
        for (const QString& dir :
             {inst.path("work"), folder(), inst.path("."), QDir::currentPath()})
            for (const char* name : {"/pwned", "/pwned2"})
                if (QFileInfo::exists(dir + QLatin1String(name)))
                    return false;
        return true;
    }
};

bool processGone(qint64 pid)
{
    // A zombie keeps its /proc entry until it is reaped.
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

class TestConsole : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The document popup starts the shell in the document's folder; commands typed after
    // the prompt run there, go to the history, and their output follows on the next line.
    void runsInTheDocumentFolder()
    {
        ConsolePage w;
        QVERIFY(w.openInFolder());
        w.run("popMenuEditDosWindowStart");
        QVERIFY(w.edit->ConsoleMode);
        QVERIFY(w.waitForPrompt());
        QVERIFY(w.edit->text().startsWith("first line\n\n"));
        const QString prompt = w.console()->LineSnapshot;
        w.type("pwd");
        QTRY_VERIFY(w.edit->text().contains(prompt + "pwd\n" + w.folder() + "\n"));
        QCOMPARE(w.history(), QStringList{"pwd"});
        QVERIFY(w.nothingPwned());
        QVERIFY(w.messages.isEmpty());
    }

    // Enter sends only from the line the output ended on, and only what follows the output
    // there; anywhere else it does nothing at all.
    void enterElsewhereSendsNothing_data()
    {
        QTest::addColumn<int>("where");
        QTest::newRow("older output line") << 0;
        QTest::newRow("line above the console") << 1;
        QTest::newRow("prompt line edited before the prompt") << 2;
    }
    void enterElsewhereSendsNothing()
    {
        QFETCH(int, where);
        ConsolePage w;
        QVERIFY(w.openInFolder());
        w.run("popMenuEditDosWindowStart");
        QVERIFY(w.waitForPrompt());
        w.type("echo one");
        QTRY_VERIFY(w.edit->text().contains("\none\n"));
        QVERIFY(w.waitForPrompt());
        const int last = w.edit->lines() - 1;
        if (where == 0) {
            int line = 0;
            while (line < last && w.edit->text(line) != "one\n")
                ++line;
            w.edit->setCursorPosition(line, 2);
        } else if (where == 1) {
            w.edit->setCursorPosition(0, 3);
        } else {
            w.edit->setCursorPosition(last, 0);
            QTest::keyClicks(w.edit, "x");
            w.edit->setCursorPosition(last, w.edit->text(last).size());
            QTest::keyClicks(w.edit, "echo two");
        }
        const QString before = w.edit->text();
        QTest::keyClick(w.edit, Qt::Key_Return);
        QCOMPARE(w.edit->text(), before);
        QTest::qWait(400);
        QCOMPARE(w.edit->text(), before);
        QCOMPARE(w.history(), QStringList{"echo one"});
        QVERIFY(w.edit->ConsoleMode);
    }

    // "exit" ends the shell; the next poll ends console mode with the closing line.
    void exitEndsTheConsole()
    {
        ConsolePage w;
        QVERIFY(w.openInFolder());
        w.run("popMenuEditDosWindowStart");
        QVERIFY(w.waitForPrompt());
        const qint64 pid = w.console()->process().processId();
        w.type("exit");
        QTRY_VERIFY_WITH_TIMEOUT(!w.edit->ConsoleMode, 2000);
        // Output goes in at the caret line: the file's last line break stays after it.
        QVERIFY2(w.edit->text().endsWith("exit\n\n\n" + kExitLine + "\n\n"),
                 qPrintable(w.edit->text()));
        QVERIFY(processGone(pid));
        // Enter is an ordinary key again.
        QTest::keyClick(w.edit, Qt::Key_Return);
        QVERIFY(w.edit->text().endsWith(kExitLine + "\n\n\n"));
    }

    // A pipe that fails is reported once and ends the console; later polls stay quiet.
    void readErrorIsReportedOnce()
    {
        ConsolePage w;
        QVERIFY(w.openInFolder());
        w.run("popMenuEditDosWindowStart");
        QVERIFY(w.waitForPrompt());
        auto* shell = w.console()->process().findChild<QProcess*>();
        QVERIFY(shell);
        emit shell->errorOccurred(QProcess::ReadError);
        QTRY_VERIFY(!w.edit->ConsoleMode);
        QTest::qWait(350); // several poll intervals
        QCOMPARE(w.messages.size(), 1);
        QVERIFY(w.messages.first().contains(QStringLiteral("読み取れません")));
    }

    // The stop command ends console mode at the next poll; the shell ends on its own.
    void stopCommandEndsTheConsole()
    {
        ConsolePage w;
        QVERIFY(w.openInFolder());
        w.run("popMenuEditDosWindowStart");
        QVERIFY(w.waitForPrompt());
        const qint64 pid = w.console()->process().processId();
        w.run("popMenuEditDosWindowStop");
        QTRY_VERIFY(w.edit->text().endsWith("\n\n" + kExitLine + "\n\n"));
        QVERIFY(!w.edit->ConsoleMode);
        QTRY_VERIFY(processGone(pid));
    }

    // The bytes of one character written apart arrive as that character.
    void characterSplitInTheOutput()
    {
        ConsolePage w;
        QVERIFY(w.openInFolder());
        w.run("popMenuEditDosWindowStart");
        QVERIFY(w.waitForPrompt());
        w.type("printf 'A\\343\\201'; sleep 0.4; printf '\\202Z\\n'");
        QTRY_VERIFY(w.edit->text().contains(QStringLiteral("\nA\u3042Z\n")));
        QVERIFY(!w.edit->text().contains(QChar::ReplacementCharacter));
    }

    // Closing the document ends the shell and the command it runs; nothing is left over.
    void closingTheDocumentEndsTheChild()
    {
        ConsolePage w;
        QVERIFY(w.openInFolder());
        w.run("popMenuEditDosWindowStart");
        QVERIFY(w.waitForPrompt());
        const qint64 pid = w.console()->process().processId();
        w.type("sleep 30");
        QTest::qWait(200);
        // Closing waits for the word collection that the output started.
        QTRY_VERIFY(w.edit->ThreadIdle.load());
        QElapsedTimer clock;
        clock.start();
        const int pages = w.form->editPages()->count();
        w.run("menuFileClose");
        QCOMPARE(w.form->editPages()->count(), pages - 1);
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY(processGone(pid));
    }

    // A console that cannot start: said once, the document stays as it was and Enter is an
    // ordinary key.
    void failedStartIsReported_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("named");
        QTest::newRow("folder gone") << false << "work/" + kFolder;
        QTest::newRow("read-only document") << true << "work/" + kFolder + "/a.txt";
    }
    void failedStartIsReported()
    {
        QFETCH(bool, readOnly);
        ConsolePage w;
        QVERIFY(w.openInFolder());
        if (readOnly)
            w.edit->setReadOnly(true);
        else
            QVERIFY(QDir(w.inst.path("work")).rename(kFolder, "moved"));
        w.run("popMenuEditDosWindowStart");
        QVERIFY(!w.edit->ConsoleMode);
        QTRY_COMPARE(w.messages.size(), 1);
        const QString named = w.inst.path(ZUN_DATA(QString, named));
        QVERIFY2(w.messages[0].contains(named), qPrintable(w.messages[0]));
        QCOMPARE(w.edit->text(), QStringLiteral("first line\n"));
        if (readOnly)
            w.edit->setReadOnly(false);
        w.edit->setCursorPosition(0, 10);
        QTest::keyClick(w.edit, Qt::Key_Return);
        QCOMPARE(w.edit->text(), QStringLiteral("first line\n\n"));
        QTest::qWait(250);
        QCOMPARE(w.messages.size(), 1);
    }

    // The project popup starts the console of the active document in the item's folder.
    void projectItemFolder_data()
    {
        QTest::addColumn<bool>("isFile");
        QTest::newRow("file item: its folder") << true;
        QTest::newRow("directory item") << false;
    }
    void projectItemFolder()
    {
        QFETCH(bool, isFile);
        ConsolePage w;
        QVERIFY(w.openInFolder());
        w.run("menuProjectsMakePrj");
        ProjectModel* model = w.form->currentProject();
        QVERIFY(model);
        const QString path = isFile ? w.folder() + "/a.txt" : w.folder();
        ProjectNode* node = model->addItem(model->root(), path, isFile);
        QVERIFY(node);
        w.form->currentProjectTree()->selectNode(node);
        w.run("popMenuProjectsDosWindowStart");
        QVERIFY(w.edit->ConsoleMode);
        QVERIFY(w.waitForPrompt());
        w.type("pwd");
        QTRY_VERIFY(w.edit->text().contains("pwd\n" + w.folder() + "\n"));
        QVERIFY(w.nothingPwned());
    }

    // The tool menu's two items move their check marks and nothing else.
    void toolMenuOnlyMovesChecks()
    {
        ConsolePage w;
        QVERIFY(w.openInFolder());
        QAction* start = w.form->menuAction("menuToolDosWindowStart");
        QAction* stop = w.form->menuAction("menuToolDosWindowStop");
        QVERIFY(!start->isChecked());
        QVERIFY(stop->isChecked());
        w.run("menuToolDosWindowStart");
        QVERIFY(start->isChecked());
        QVERIFY(!stop->isChecked());
        QVERIFY(!w.edit->ConsoleMode);
        w.run("menuToolDosWindowStart");
        QVERIFY(!start->isChecked());
        QVERIFY(stop->isChecked());
        // While a console runs the stop item is the one offered; it stops nothing.
        w.run("popMenuEditDosWindowStart");
        QVERIFY(w.waitForPrompt());
        w.edit->setFocus();
        QTRY_VERIFY(w.edit->hasFocus());
        w.run("menuToolDosWindowStop");
        QVERIFY(start->isChecked());
        QVERIFY(!stop->isChecked());
        QTest::qWait(250);
        QVERIFY(w.edit->ConsoleMode);
        QCOMPARE(w.form->funcPageFacts().console, true);
    }

    // Enter in calculator mode puts the result after "=" and then breaks the line.
    void calculatorOnEnter_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("menuChecked");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("messages");
        QTest::newRow("result after =") << "12*(3+4)=" << true << "12*(3+4)=84\n" << 0;
        QTest::newRow("caret after a blank") << "1+2= " << true << "1+2= 3\n" << 0;
        QTest::newRow("Error is inserted") << "5/0=" << true << "5/0=Error\n" << 0;
        QTest::newRow("full-width space first") << "\u30001+2=" << true << "\u30001+2=3\n" << 0;
        QTest::newRow("no = near the caret") << "1+2" << true << "1+2\n" << 0;
        QTest::newRow("failure inserts nothing, not even the break")
            << "7%0=" << true << "7%0=" << 1;
        QTest::newRow("menu item unchecked") << "1+2=" << false << "1+2=\n" << 0;
    }
    void calculatorOnEnter()
    {
        QFETCH(QString, line);
        QFETCH(bool, menuChecked);
        ConsolePage w;
        QVERIFY(w.openInFolder("z\n"));
        w.run("menuToolCalculator");
        QVERIFY(w.edit->CalculatorMode);
        if (!menuChecked) {
            // Another document's toggle: this one keeps its mode, the menu is off.
            w.form->menuAction("menuToolCalculator")->setChecked(false);
        }
        w.edit->setText(line);
        w.edit->setCursorPosition(0, int(line.toUcs4().size()));
        QTest::keyClick(w.edit, Qt::Key_Return);
        QCOMPARE(w.edit->text(), ZUN_DATA(QString, expected));
        QTRY_COMPARE(w.messages.size(), ZUN_DATA(int, messages));
    }
};

ZUN_TEST(TestConsole)
#include "tst_console.moc"
