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
#include "zunmessages.h"
#include "zunprocesses.h"
#include "zuntest.h"

#include <QProcess>

#include <QAction>
#include <QInputMethodEvent>

using namespace Zun;

namespace {

using ZunTest::groupGone;
using ZunTest::processGone;

// A folder name that runs commands wherever it is pasted into a command line.
const QString kFolder = QStringLiteral("we;touch pwned $(touch pwned2) dir");
const QString kExitLine = QStringLiteral("--- Exit Command Window...See You!");

struct ConsolePage : ZunTest::OpenedPage {
    ZunTest::MessageBoxes boxes{ZunTest::firstOffered({QMessageBox::No}, QMessageBox::Ok)};
    QStringList& messages = boxes.log;

    // The window goes while its boxes are still answered: the base would end it after them.
    ~ConsolePage() { form.reset(); }
    // A file in the awkward folder, opened and focused.
    bool openInFolder(const QByteArray& text = "first line\n")
    {
        return open("work/" + kFolder + "/a.txt", text);
    }
    QString folder() const { return inst.path("work/" + kFolder); }
    TZunCommandWindow* console() const { return TZunCommandWindow::of(edit); }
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
    // The line the output stops on: the file's own last line break stays below it.
    int consoleLine() const { return edit->lines() - 2; }
    // The document with "|" at the caret.
    QString textWithCaret() const
    {
        QByteArray bytes = edit->text().toUtf8();
        bytes.insert(edit->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), '|');
        return QString::fromUtf8(bytes);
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

    // A command typed while a command writes a line now and then: the lines arrive whole
    // above what is being typed, and Enter sends all of it.
    void typingWhileOutputArrives()
    {
        ConsolePage w;
        QVERIFY(w.openInFolder());
        w.run("popMenuEditDosWindowStart");
        QVERIFY(w.waitForPrompt());
        w.type("for i in 1 2 3 4 5 6 7 8; do echo line$i; sleep 0.2; done");
        QTRY_VERIFY(w.edit->text().contains("\nline2\n"));
        QVERIFY(!w.edit->text().contains("\nline8\n"));
        // A key every 60 ms: several lines arrive while the command is typed.
        QTest::keyClicks(w.edit, "echo TYPED", Qt::NoModifier, 60);
        QTRY_VERIFY_WITH_TIMEOUT(w.edit->text().contains("\nline8\n"), 5000);
        QVERIFY(w.waitForPrompt());
        const QString prompt = w.console()->LineSnapshot;
        QCOMPARE(w.textWithCaret().section('\n', -3),
                 QString("line8\n" + prompt + "echo TYPED|\n"));
        for (int i = 1; i <= 8; ++i)
            QVERIFY2(w.edit->text().contains(QString("\nline%1\n").arg(i)),
                     qPrintable(w.edit->text()));
        QTest::keyClick(w.edit, Qt::Key_Return);
        QCOMPARE(w.history().first(), QStringLiteral("echo TYPED"));
        QTRY_VERIFY(w.edit->text().contains(prompt + "echo TYPED\nTYPED\n"));
    }

    // Output fed straight to the window while the user types on the console line.
    // Steps, separated by "/": "t:" types, "o:" is output, "c:N" puts the caret N bytes
    // after the output end, "h" puts it on the document's first line, "e" presses Enter.
    // The expected text starts at the console line, "|" marks the caret.
    void outputAroundTypedText_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("sent");
        QTest::newRow("lines arrive while a command is typed")
            << "t:ech/o:\nline7\n/t:o TYPED/o:line8\n/e"
            << "<P>\nline7\nline8\necho TYPED\n|"
            << "echo TYPED";
        QTest::newRow("caret inside the typed text keeps its place")
            << "t:echo TYPED/c:2/o:\nx\n/t:Z"
            << "<P>\nx\necZ|ho TYPED"
            << "";
        QTest::newRow("caret at the start of the typed text stays before it") << "t:ls/c:0/o:\nx\n"
                                                                              << "<P>\nx\n|ls"
                                                                              << "";
        QTest::newRow("output without a line break ends before the typed text")
            << "t:bob/o:\nName? /e"
            << "<P>\nName? bob\n|"
            << "bob";
        QTest::newRow("CR LF cut between two reads") << "t:ls/o:\na\r/o:\nb\n"
                                                     << "<P>\na\nb\nls|"
                                                     << "";
        QTest::newRow("progress with CRs") << "o:\n10%\r20%\r/o:30%\n"
                                           << "<P>\n10%\n20%\n30%\n|"
                                           << "";
        QTest::newRow("caret elsewhere stays, output still goes to the console")
            << "t:ls/h/o:\nx\n/t:Z"
            << "<P>\nx\nls"
            << "";
        QTest::newRow("nothing typed: the caret follows the output") << "o:\nabc"
                                                                     << "<P>\nabc|"
                                                                     << "";
    }
    void outputAroundTypedText()
    {
        QFETCH(QString, steps);
        ConsolePage w;
        QVERIFY(w.openInFolder());
        w.run("popMenuEditDosWindowStart");
        QVERIFY(w.waitForPrompt());
        const QString prompt = w.console()->LineSnapshot;
        QVERIFY(w.textWithCaret().endsWith(prompt + "|\n"));
        for (const QString& step : steps.split('/')) {
            const QString arg = step.mid(2);
            if (step.startsWith("t:")) {
                QTest::keyClicks(w.edit, arg);
            } else if (step.startsWith("o:")) {
                w.console()->showOutput(arg.toUtf8());
            } else if (step.startsWith("c:")) {
                const long start = w.edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                         long(w.consoleLine()));
                w.edit->SendScintilla(
                    QsciScintillaBase::SCI_GOTOPOS,
                    long(start + w.console()->LineSnapshot.toUtf8().size() + arg.toLong()));
            } else if (step == "h") {
                w.edit->setCursorPosition(0, 5);
            } else if (step == "e") {
                QTest::keyClick(w.edit, Qt::Key_Return);
            }
        }
        QString expected = ZUN_DATA(QString, expected);
        expected.replace("<P>", prompt);
        const bool caretAtHead = steps.contains("/h");
        const QString head = caretAtHead ? "firstZ| line\n\n" : "first line\n\n";
        QCOMPARE(w.textWithCaret(), head + expected + "\n");
        const QString sent = ZUN_DATA(QString, sent);
        QCOMPARE(w.history(), sent.isEmpty() ? QStringList() : QStringList{sent});
    }

    // While the input method composes, output waits: the component would take it back with
    // the composition. It follows once the text is committed, before it.
    void outputWaitsForTheComposition()
    {
        ConsolePage w;
        QVERIFY(w.openInFolder());
        w.run("popMenuEditDosWindowStart");
        QVERIFY(w.waitForPrompt());
        w.type("sleep 0.3; echo LATE");
        QInputMethodEvent preedit(QStringLiteral("きょう"), {});
        QApplication::sendEvent(w.edit, &preedit);
        QTest::qWait(900);
        QVERIFY(!w.edit->text().contains("\nLATE\n"));
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("今日"));
        QApplication::sendEvent(w.edit, &commit);
        QTRY_VERIFY(w.edit->text().contains("\nLATE\n"));
        QVERIFY(w.waitForPrompt());
        QVERIFY2(w.textWithCaret().endsWith("\nLATE\n" + w.console()->LineSnapshot +
                                            QStringLiteral("今日|\n")),
                 qPrintable(w.edit->text()));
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

    // Closing the document ends the shell and the command it runs, also one that ignores
    // every request to end; the window does not wait for that but runs on meanwhile, and
    // nothing is left over.
    void closingTheDocumentEndsTheChild()
    {
        ConsolePage w;
        QVERIFY(w.openInFolder());
        w.run("popMenuEditDosWindowStart");
        QVERIFY(w.waitForPrompt());
        const qint64 pid = w.console()->process().processId();
        w.type("sh -c 'trap \"\" HUP INT TERM; sleep 30'");
        QTest::qWait(200);
        // Closing waits for the word collection that the output started.
        QTRY_VERIFY(w.edit->ThreadIdle.load());
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start();
        const int pages = w.form->editPages()->count();
        w.run("menuFileClose");
        QCOMPARE(w.form->editPages()->count(), pages - 1);
        QVERIFY(!processGone(pid));
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 10000);
        QVERIFY2(ticks > 0, QByteArray::number(ticks).constData());
        QTRY_VERIFY(groupGone(pid));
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
    // A group's path is only its name: the console starts where one for an unsaved
    // document does.
    void projectItemFolder_data()
    {
        QTest::addColumn<QString>("item"); // "file", "directory" or "group"
        QTest::newRow("file item: its folder") << "file";
        QTest::newRow("directory item") << "directory";
        QTest::newRow("group: the program's directory") << "group";
    }
    void projectItemFolder()
    {
        const QString item = ZUN_DATA(QString, item);
        ConsolePage w;
        QVERIFY(w.openInFolder());
        w.run("menuProjectsMakePrj");
        ProjectModel* model = w.form->currentProject();
        QVERIFY(model);
        ProjectNode* node =
            item == "file"        ? model->addItem(model->root(), w.folder() + "/a.txt", true)
            : item == "directory" ? model->addItem(model->root(), w.folder(), false)
                                  : model->addGroup(model->root(), "no such folder");
        QVERIFY(node);
        w.form->currentProjectTree()->selectNode(node);
        w.run("popMenuProjectsDosWindowStart");
        QVERIFY(w.edit->ConsoleMode);
        QVERIFY(w.waitForPrompt());
        w.type("pwd -P");
        const QString expected = item == "group" ? QDir::currentPath() : w.folder();
        QTRY_VERIFY(
            w.edit->text().contains("pwd -P\n" + QFileInfo(expected).canonicalFilePath() + "\n"));
        QCOMPARE(w.messages, QStringList());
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
