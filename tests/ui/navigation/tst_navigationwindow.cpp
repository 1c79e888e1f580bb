// Navigation commands of the main window: the cursor trace across pages with its filter,
// bookmark commands and the ruler command.
#include "app/ui/zunMainForm.h"
#include "editor/ui/zunEditPage.h"
#include "editor/ui/zunEditRuler.h"
#include "zuninstall.h"
#include "zunpages.h"
#include "zuntest.h"

#include <QMenu>

#include <memory>

using namespace Zun;
using ZunTest::Installation;
using ZunTest::showActive;

namespace {

QByteArray numberedLines(int count)
{
    QByteArray text;
    // Every line ends in a newline, so the text ends with an empty line after "line count".
    for (int i = 1; i <= count; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    return text;
}

QString currentCaption(TForm1Zunfor& form)
{
    // The form is refreshed first so the caption names the page now in front.
    form.procRefresh();
    return ZunTest::currentCaption(&form);
}

} // namespace

class TestNavigationWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void traceWalksAcrossPages_data()
    {
        QTest::addColumn<QString>("filter"); // filter entry chosen before walking
        QTest::addColumn<QString>("visits"); // "caption:line" walking back from the end
        QTest::newRow("all") << "menuSearchJumpCursorTraceAll"
                             << "b.txt:3 A.TXT:7 b.txt:2";
        // The mouse filter visits only the entries ending in 0. The events filter in the next row
        // visits only the one ending in 2.
        QTest::newRow("mouse only") << "menuSearchJumpCursorTraceMouseDown"
                                    << "A.TXT:7 b.txt:2";
        QTest::newRow("events only") << "menuSearchJumpCursorTraceEvent"
                                     << "b.txt:3";
    }
    void traceWalksAcrossPages()
    {
        QFETCH(QString, filter);
        Installation inst;
        inst.write("one/A.TXT", numberedLines(20));
        inst.write("two/b.txt", numberedLines(20));
        // Paths of other folders and other case reach the tab of that name; a path with
        // commas, a bad entry and a closed file are passed over.
        inst.write("cfg/zunforo.zct", "/elsewhere/b.txt,1,2,0\r\n/x/a.txt,3,7,0\r\n"
                                      "/x/c,d.txt,1,1,0\r\nbroken\r\n/x/B.TXT,2,3,2\r\n"
                                      "/x/gone.txt,1,9,0\r\n");
        auto form = inst.start();
        showActive(form.get());
        QVERIFY(form->procOpenFile(inst.path("one/A.TXT")));
        QVERIFY(form->procOpenFile(inst.path("two/b.txt")));
        QCOMPARE(form->probe().traceList.size(), 6);
        form->procRefresh();
        ZunTest::mainEdit(form)->setFocus();
        // The walk starts only after focus has actually reached the main editor.
        QTRY_VERIFY(ZunTest::mainEdit(form)->hasFocus());
        form->menuAction(filter)->trigger();
        // Each reached entry puts its tab in front and the caret on its line; a walk that
        // reaches nothing leaves both.
        auto state = [&form] {
            return currentCaption(*form) + u':' +
                   QString::number(ZunTest::mainEdit(form)->caretLine());
        };
        QStringList visits;
        QString last = state();
        // The walk is capped at 8 steps and stops once traceIndex no longer moves. A step that
        // leaves the caption and line unchanged, such as a passed-over entry, adds nothing to
        // visits.
        for (int step = 0; step < 8; ++step) {
            const int before = form->probe().traceIndex;
            form->menuAction("menuSearchJumpCursorTraceBefore")->trigger();
            if (form->probe().traceIndex == before)
                break;
            if (state() != last)
                visits << state();
            last = state();
        }
        QCOMPARE(visits.join(u' '), ZUN_DATA(QString, visits));
    }

    void filterEntries()
    {
        Installation inst;
        auto form = inst.start();
        // All four filter entries start checked.
        const QStringList names{"menuSearchJumpCursorTraceMouseDown",
                                "menuSearchJumpCursorTraceKeyDown",
                                "menuSearchJumpCursorTraceEvent", "menuSearchJumpCursorTraceAll"};
        for (const QString& n : names)
            QVERIFY2(form->menuAction(n)->isChecked(), qPrintable(n));
        // Each entry says which moves it stands for, on the item and in the status bar.
        const QStringList hints{"左クリック", "Home/End/PageUp/PageDown", "CodeExploler/Search",
                                "All Action"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(form->menuAction(names[i])->toolTip(), hints[i]);
            QCOMPARE(form->menuAction(names[i])->statusTip(), hints[i]);
        }
        // Without this the item tool tips compared above would not be shown in the menu.
        QVERIFY(form->findChild<QMenu*>("menuSearchJumpCursorTraceFilter")->toolTipsVisible());
        form->menuAction(names[1])->trigger();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(form->menuAction(names[i])->isChecked(), i == 1);
        form->menuAction(names[3])->trigger();
        // Choosing "All" checks all four again.
        for (const QString& n : names)
            QVERIFY(form->menuAction(n)->isChecked());
    }

    void mousePressesRecord_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("entries");
        QTest::newRow("trace on") << 50 << 1;
        QTest::newRow("trace off") << 0 << 0;
    }
    void mousePressesRecord()
    {
        QFETCH(int, limit);
        ZunTest::OpenedPage page;
        // The "cursol trace" num value sets the limit. 0 turns recording off, so the clicks below
        // add nothing.
        page.inst.writeConfig({{"cursol trace", QStringLiteral("num=%1;").arg(limit)}});
        QVERIFY(page.open("a.txt", numberedLines(5)));
        // Entries are counted from here, so anything recorded while opening the file does not
        // count.
        const qsizetype before = page.form->probe().traceList.size();
        // Two presses at one place make one entry.
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(page.edit->viewport(), Qt::LeftButton, {}, QPoint(60, 5));
        const QStringList trace = page.form->probe().traceList;
        QCOMPARE(int(trace.size() - before), ZUN_DATA(int, entries));
        if (limit > 0)
            QVERIFY(trace.last().endsWith(u",1,0"));
    }

    void bookmarkCommands()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("a.txt", numberedLines(20)));
        page.edit->setCursorPosition(4, 0);
        page.form->menuAction("menuToolSetBookMarks3")->trigger();
        QCOMPARE(page.edit->bookmarkLine(3), 5);
        // Set elsewhere, the command clears it rather than moving it.
        page.edit->setCursorPosition(9, 0);
        page.form->menuAction("menuToolSetBookMarks3")->trigger();
        QCOMPARE(page.edit->bookmarkLine(3), 0);
        page.form->menuAction("menuToolSetBookMarks3")->trigger();
        QCOMPARE(page.edit->bookmarkLine(3), 10);
        page.edit->setCursorPosition(0, 0);
        page.form->menuAction("menuSearchJumpBookMarks3")->trigger();
        QCOMPARE(page.edit->caretLine(), 10);
        page.form->menuAction("menuSearchJumpBookMarks4")->trigger();
        QCOMPARE(page.edit->caretLine(), 10);
    }

    void rulerCommand_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::newRow("ruler setting on: the command toggles") << true;
        QTest::newRow("ruler setting off: the command does nothing") << false;
    }
    void rulerCommand()
    {
        QFETCH(bool, setting);
        ZunTest::OpenedPage page;
        page.inst.writeConfig({{"ruler", setting ? "use=1;" : "use=0;"}});
        QVERIFY(page.open("a.txt", numberedLines(5)));
        TZunRulerPanel* panel = TZunRulerPanel::of(page.edit);
        QVERIFY(panel);
        // The setting decides whether the panel shows on opening.
        QCOMPARE(panel->isVisible(), setting);
        page.form->menuAction("menuViewRuler")->trigger();
        // With the setting on, the command hides the panel. With it off, the panel was hidden
        // already and stays hidden.
        QCOMPARE(panel->isVisible(), false);
        page.form->menuAction("menuViewRuler")->trigger();
        QCOMPARE(panel->isVisible(), setting);
    }

    // The panes of a divided page share the ruler: the marker follows the focused pane.
    void markerFollowsTheFocusedPane()
    {
        ZunTest::OpenedPage page;
        page.inst.writeConfig({{"ruler", "use=1;"}});
        QVERIFY(page.open("a.txt", "short\na much longer line of text\n"));
        TZunRulerPanel* panel = TZunRulerPanel::of(page.edit);
        QVERIFY(panel);
        page.edit->setCursorPosition(0, 1);
        // Dividing the page creates the sub pane, which shares the ruler panel with the main
        // editor.
        page.form->menuWindowDivideClick();
        TZunEdit* sub = ZunTest::subEdit(page.form);
        QVERIFY(sub);
        sub->setFocus();
        QTRY_VERIFY(sub->hasFocus());
        page.form->procRefresh();
        QCOMPARE(ZunTest::focusedEdit(page.form), sub);
        // Column 20 exists only on the longer second line, so the expected x differs from where
        // the main pane's caret would put the marker.
        sub->setCursorPosition(1, 20);
        QCoreApplication::processEvents();
        const long caret = sub->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        const int x = int(sub->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, caret));
        // The marker sits at the caret's x less the gutter width and two more pixels. QTRY_COMPARE
        // waits for the ruler to catch up with the move.
        QTRY_COMPARE(panel->marker()->x(), x - panel->gutterWidth() - 2);
    }
};

ZUN_TEST(TestNavigationWindow)
#include "tst_navigationwindow.moc"
