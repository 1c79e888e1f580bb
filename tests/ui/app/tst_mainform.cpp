/*
 * Starts the main window over a scratch installation and checks it end to end. Covered are the
 * default settings files it writes, how damaged, unreadable or unwritable settings are kept and
 * reported once, and the placement of the project and output areas. Also covered are menu and
 * command enabling, shortcuts, reopening the last run's pages, dropped files and the close query.
 * Each test builds its own Install, writes files or config entries into it before start(), and
 * reads files back through inst.read. Every message box goes through the shared m_boxes, whose log
 * is m_messages, and init empties it so message counts are per test.
 */
#include "app/ui/zunMainForm.h"
#include "config/core/cfgstore.h"
#include "config/core/settings.h"
#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "editor/ui/zunWordListThread.h"
#include "hex/ui/zunEditPageHex.h"
#include "tools/ui/zunDialogExec.h"
#include "tools/ui/zunListBox.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zunmessages.h"
#include "zunpages.h"
#include "zuntest.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTimer>
#include <memory>

using namespace Zun;

namespace {

using Install = ZunTest::Installation;

// Reads the expected bytes of a settings file from the test data's config folder. A file that
// cannot be opened gives an empty array, which then fails the comparison.
QByteArray fixture(const QString& name)
{
    QFile f(ZunTest::dataDir() + "/config/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using ZunTest::showActive;

} // namespace

class TestMainForm : public QObject {
    Q_OBJECT
private:
    // Boxes are answered through ZunTest::firstOffered({Ok}, No) unless a test sets otherwise, as
    // closeQuery does. m_messages is declared after m_boxes, so the reference binds to a log that
    // is already constructed.
    ZunTest::MessageBoxes m_boxes{ZunTest::firstOffered({QMessageBox::Ok}, QMessageBox::No)};
    QStringList& m_messages = m_boxes.log;

private slots:
    void init() { m_boxes.clear(); }

    void firstStartWritesDefaults()
    {
        Install inst;
        auto form = inst.start();
        // The three written files must match the fixtures byte for byte. Seven groups is the count
        // that missingGroupFileIsDropped brings down to six.
        QCOMPARE(inst.read("cfg/zunforo.zcf"), fixture("zunforo.zcf"));
        QCOMPARE(inst.read("cfg/zunforo.zsc"), fixture("zunforo.zsc"));
        QCOMPARE(inst.read("cfg/zunforo.zus"), fixture("zunforo.zus"));
        QCOMPARE(form->width(), 800);
        QCOMPARE(form->height(), 600);
        QCOMPARE(form->extFiles().size(), 7);
        QCOMPARE(form->extGroups().size(), 7);
        QVERIFY(form->extGroups()[0].fileExts.contains("*.cpp"));
        QCOMPARE(form->editPages()->count(), 1);
        QCOMPARE(form->editPages()->tabText(0), QStringLiteral("Zunforo0.txt"));
        QVERIFY(!form->probe().outputPaneShown);
        QVERIFY(!form->findChild<QWidget*>("PanelZunOutput")->isVisibleTo(form.get()));
        QVERIFY(m_messages.isEmpty());
    }

    // The window, and the boxes it opens, carry the program's icon at the sizes a desktop
    // asks for, not the platform's default.
    void windowsCarryTheProgramIcon()
    {
        Install inst;
        auto form = inst.start();
        QVERIFY(!form->windowIcon().isNull());
        QDialog box(form.get());
        // Both the window's icon and a plain child dialog's icon are rendered at four sizes. Each
        // pixmap must come back at exactly the asked size.
        for (const QIcon& icon : {form->windowIcon(), box.windowIcon()})
            for (const int size : {16, 32, 48, 256}) {
                const QImage image = icon.pixmap(size, size).toImage();
                QCOMPARE(image.size(), QSize(size, size));
                // Drawn, not a transparent square.
                QVERIFY(image.pixelColor(size / 2, size / 2).alpha() > 0);
            }
    }

    void damagedIntegerIsReportedOnceAndKept()
    {
        Install inst;
        // There are two damaged integers in different sections. One message names the file and
        // both entries, the values fall back to 2 and 9, and the file is still byte-identical
        // after the start.
        inst.writeConfig({{"tab width", "width=abc;"}, {"edit font", "size=x;"}});
        const QByteArray before = inst.read("cfg/zunforo.zcf");
        auto form = inst.start();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].contains("zunforo.zcf"));
        QVERIFY(m_messages[0].contains("[tab width] width=abc"));
        QVERIFY(m_messages[0].contains("[edit font] size=x"));
        QCOMPARE(form->settings().tabWidth, 2);
        QCOMPARE(form->settings().editFontSize, 9);
        QCOMPARE(inst.read("cfg/zunforo.zcf"), before);
        // A later save neither repairs nor loses the damaged value.
        form->procSaveAppOption();
        QVERIFY(inst.read("cfg/zunforo.zcf").contains("width=abc;"));
        // Applying the options again must not repeat the report.
        form->procAppOption(true);
        QCOMPARE(m_messages.size(), 1);
    }

    // A main settings file that does not read cleanly keeps its bytes beside it, is said
    // once, and the run goes on with what read cleanly and the defaults for the rest; the
    // file written back is whole and clean.
    void damagedMainFileIsKeptAndSaidOnce_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("width");
        // The good file differs from the defaults only in width 1000. A row whose content still
        // reads shows 1000, and a row that reads nothing falls back to 800.
        QStringList lines = defaultMainConfigLines();
        lines[lines.indexOf("width=800;")] = "width=1000;";
        const QByteArray good = cfgBytesFromLines(lines);
        // 64 KiB from generator seed 24, so the binary row has the same bytes on every run.
        QByteArray binary(65536, '\0');
        QRandomGenerator random(24);
        for (char& c : binary)
            c = char(random.bounded(256));
        QTest::newRow("binary") << binary << 800;
        // The good text as raw UTF-16 code units after the FF FE mark. Width 1000 means the
        // content still reads through this encoding.
        QByteArray utf16("\xFF\xFE");
        const QString text = QString::fromUtf8(good);
        utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16 with its mark") << utf16 << 1000;
        // Only the font name's bytes change, as the row name says. Every other line, width
        // included, still reads.
        QTest::newRow("Shift_JIS font name")
            << QByteArray(good).replace("name=\xEF\xBC\xAD\xEF\xBC\xB3 ", "name=\x82\x6C\x82\x72 ")
            << 1000;
        // The explicit length 8 keeps the NUL inside the section name. Built from a plain C
        // string, the literal would stop at the NUL.
        QTest::newRow("NUL byte") << QByteArray(good).replace("[ruler]", QByteArray("[ru\0ler]", 8))
                                  << 1000;
        // "width=1000;" is 11 characters, so cutting 15 past its start keeps four more bytes. The
        // file then ends partway into what follows.
        QTest::newRow("cut in a line") << good.left(good.indexOf("width=1000;") + 15) << 1000;
    }
    void damagedMainFileIsKeptAndSaidOnce()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, width);
        // Guards that every row really differs from the default file.
        QVERIFY(bytes != fixture("zunforo.zcf"));
        Install inst;
        inst.write("cfg/zunforo.zcf", bytes);
        auto form = inst.start();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].contains("zunforo.zcf"));
        // The message names the kept copy with native separators, and the copy holds the original
        // bytes exactly.
        QVERIFY(
            m_messages[0].contains(QDir::toNativeSeparators(inst.path("cfg/zunforo.zcf.damaged"))));
        QCOMPARE(inst.read("cfg/zunforo.zcf.damaged"), bytes);
        QCOMPARE(form->width(), width);
        QCOMPARE(form->height(), 600);
        QCOMPARE(form->settings().tabWidth, 2);
        QCOMPARE(form->extFiles().size(), 7);

        // Saving must write a file that reads with no problem and holds no UTF-8 replacement
        // character (EF BF BD). It must also contain every default section header and keep the
        // width that was read.
        QVERIFY(form->procSaveAppOption());
        const QByteArray saved = inst.read("cfg/zunforo.zcf");
        const CfgRead read = readCfgBytes(saved);
        QCOMPARE(int(read.problem), int(CfgReadProblem::None));
        QVERIFY(!saved.contains("\xEF\xBF\xBD"));
        for (const QString& line : defaultMainConfigLines())
            if (line.startsWith('['))
                QVERIFY2(read.lines.contains(line), qPrintable(line));
        QCOMPARE(loadSettings(read.lines).formWidth, width);
        QCOMPARE(inst.read("cfg/zunforo.zcf.damaged"), bytes);

        // The next start finds the file whole: nothing more to say or keep.
        form.reset();
        auto again = inst.start();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(!QFileInfo::exists(inst.path("cfg/zunforo.zcf.damaged2")));
        QCOMPARE(again->width(), width);
    }

    void otherDamagedFilesAreKeptAndSaidTogether()
    {
        Install inst;
        {
            // Scoped so this window is destroyed at the brace, leaving the default files that the
            // test then damages.
            auto first = inst.start();
        } // the default files
        const QByteArray shortcuts =
            inst.read("cfg/zunforo.zsc").replace("[file]", QByteArray("[fi\0le]", 7));
        const QString userText = QStringLiteral("[sentence]\r\n0=x;\r\n");
        // The user texts as UTF-16 code units after FF FE: one section with one entry.
        const QByteArray userTexts =
            QByteArray("\xFF\xFE") +
            QByteArray(reinterpret_cast<const char*>(userText.utf16()), userText.size() * 2);
        // The second trace line holds byte E9 followed by '.', which is not valid UTF-8. Only the
        // first line survives into traceList.
        const QByteArray trace("/a.txt,1,2,0\r\n/b\xE9.txt,1,1,0\r\n");
        inst.write("cfg/zunforo.zsc", shortcuts);
        inst.write("cfg/zunforo.zus", userTexts);
        inst.write("cfg/zunforo.zct", trace);
        // Drops what the first start said, so the single message counted is this start's report on
        // all three files.
        m_messages.clear();
        auto form = inst.start();
        QCOMPARE(m_messages.size(), 1);
        for (const char* name : {"zunforo.zsc", "zunforo.zus", "zunforo.zct"})
            QVERIFY2(m_messages[0].contains(
                         QDir::toNativeSeparators(inst.path("cfg/") + name + ".damaged")),
                     name);
        QCOMPARE(inst.read("cfg/zunforo.zsc.damaged"), shortcuts);
        QCOMPARE(inst.read("cfg/zunforo.zus.damaged"), userTexts);
        QCOMPARE(inst.read("cfg/zunforo.zct.damaged"), trace);
        QCOMPARE(form->probe().traceList, QStringList{"/a.txt,1,2,0"});
        QVERIFY(form->procSaveAppOption());
        for (const char* name : {"zunforo.zsc", "zunforo.zus", "zunforo.zct"})
            QCOMPARE(int(readCfgBytes(inst.read(QStringLiteral("cfg/") + name)).problem),
                     int(CfgReadProblem::None));
        // The user text that decoded cleanly is kept; the missing ones are back.
        QVERIFY(inst.read("cfg/zunforo.zus").startsWith("[sentence]\r\n0=x;\r\n1=;\r\n"));
    }

    // A settings file that cannot be read at all is left alone for the run.
    void unreadableMainFileIsNotWritten()
    {
        Install inst;
        // A folder at the settings file's path cannot be read. There is one message, the defaults
        // are used, and a save returns false with no second message. The short wait gives a queued
        // report time to appear.
        QVERIFY(QDir(inst.path("cfg")).mkpath("zunforo.zcf"));
        auto form = inst.start();
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(form->width(), 800);
        QVERIFY(!form->procSaveAppOption()); // not saved, and not said again
        QTest::qWait(20);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(QFileInfo(inst.path("cfg/zunforo.zcf")).isDir());
    }

    void missingGroupFileIsDropped()
    {
        Install inst;
        // Removing one group file drops the count from seven to six, and saving leaves its entry
        // out.
        QFile::remove(inst.path("ext/vb.zkw"));
        auto form = inst.start();
        QCOMPARE(form->extFiles().size(), 6);
        form->procSaveAppOption();
        QVERIFY(!inst.read("cfg/zunforo.zcf").contains("vb.zkw"));
    }

    void projectAreaMakesRoom()
    {
        Install inst;
        // With edit width 800 in an 804-wide window, showing the project area must bring the edit
        // panel to exactly 500 pixels.
        inst.writeConfig({{"edit dim", "width=800;"}});
        auto form = inst.start();
        form->resize(804, 600);
        showActive(form.get());
        form->procCtrlProjectViewVisible();
        QVERIFY(form->probe().projectPaneShown);
        auto* edit = form->findChild<QWidget*>("PanelZunEdit");
        auto* tree = form->findChild<QWidget*>("PanelZunTree");
        QTRY_COMPARE(edit->width(), 500);
        QVERIFY(tree->isVisible());
        QVERIFY(tree->x() > edit->x()); // default: project area on the right
        // No project open: the command closes the area again.
        form->procCtrlProjectViewVisible();
        QVERIFY(!form->probe().projectPaneShown);
        QTRY_VERIFY(!tree->isVisible());
    }

    void layoutLeftAndTop()
    {
        Install inst;
        // output=0 and project=0 put the project area left of the editor and the output area above
        // the tree, spanning the central widget's full width.
        inst.writeConfig({{"window layout", "output=0;"}, {"window layout", "project=0;"}});
        auto form = inst.start();
        showActive(form.get());
        form->procCtrlProjectViewVisible();
        form->procCtrlOutPutViewVisible();
        auto* edit = form->findChild<QWidget*>("PanelZunEdit");
        auto* tree = form->findChild<QWidget*>("PanelZunTree");
        auto* out = form->findChild<QWidget*>("PanelZunOutput");
        QTRY_VERIFY(tree->isVisible() && out->isVisible());
        QVERIFY(tree->x() < edit->x());
        const QPoint outPos = out->mapTo(form.get(), QPoint(0, 0));
        const QPoint treePos = tree->mapTo(form.get(), QPoint(0, 0));
        QVERIFY(outPos.y() < treePos.y());
        QCOMPARE(out->width(), form->centralWidget()->width());
    }

    void outputToggle()
    {
        Install inst;
        auto form = inst.start();
        showActive(form.get());
        auto* search = form->findChild<TZunListBox*>("ListBoxZunSearchResult");
        auto* clip = form->findChild<TZunListBox*>("ListBoxZunClipHistory");
        // From hidden, the command shows the area and focuses the search list. A second call hides
        // it.
        form->menuViewOutputClick();
        QVERIFY(form->probe().outputPaneShown);
        QTRY_VERIFY(search->hasFocus());
        form->menuViewOutputClick();
        QVERIFY(!form->probe().outputPaneShown);
        // Open, put the focus back in the editor: the command focuses the list instead
        // of closing the area.
        form->menuViewOutputClick();
        form->procRefresh();
        ZunTest::focusedEdit(form)->setFocus();
        QTRY_VERIFY(ZunTest::focusedEdit(form)->hasFocus());
        // Tab 1 holds the clip history list, so that is the list the command must focus.
        form->findChild<QTabWidget*>("PageControlZunOutPut")->setCurrentIndex(1);
        form->menuViewOutputClick();
        QVERIFY(form->probe().outputPaneShown);
        QTRY_VERIFY(clip->hasFocus());
    }

    void tabMovesWrapAndCarryFocusEntries()
    {
        Install inst;
        auto form = inst.start();
        form->procNewFile();
        form->procNewFile();
        TZunPageControl* pages = form->editPages();
        QCOMPARE(pages->count(), 3);
        QWidget* first = pages->widget(0);
        // The view focused inside the first page must move with the page.
        QWidget* firstFocus = ZunTest::pageAt(form, 0)->focusedView();
        QVERIFY(firstFocus);
        pages->setCurrentIndex(0);
        // Moving the first page left wraps it to the last place, index 2, and keeps it current.
        // Moving right wraps it back to 0.
        form->menuViewEditTabMoveLeftClick();
        QCOMPARE(pages->widget(2), first);
        QCOMPARE(ZunTest::pageAt(form, 2)->focusedView(), firstFocus);
        QCOMPARE(pages->currentIndex(), 2);
        form->menuViewEditTabMoveRightClick();
        QCOMPARE(pages->widget(0), first);
        QCOMPARE(ZunTest::pageAt(form, 0)->focusedView(), firstFocus);
        // After the two moves, every page's focused view still lies inside that page's own widget.
        for (int i = 0; i < 3; ++i)
            QVERIFY(pages->widget(i)->isAncestorOf(ZunTest::pageAt(form, i)->focusedView()));
    }

    void menuEnablingFollowsState()
    {
        Install inst;
        auto form = inst.start();
        showActive(form.get());
        form->procRefresh();
        TZunEdit* edit = ZunTest::focusedEdit(form);
        QVERIFY(edit);
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->setText("hello world");
        QMenu* editMenu = form->popupMenu("MenuEdit");
        // Emitting aboutToShow runs the same enabling as opening the menu. With no selection the
        // six conversions are off, while sort one-up and copy stay on.
        emit editMenu->aboutToShow();
        const char* conversions[] = {"menuEditConvertToLower", "menuEditConvertToUpper",
                                     "menuEditConvertToZen",   "menuEditConvertToHan",
                                     "menuEditConvertToHira",  "menuEditConvertToKata"};
        for (const char* name : conversions)
            QVERIFY2(!form->menuAction(name)->isEnabled(), name);
        QVERIFY(!form->menuAction("menuEditSortAscend")->isEnabled());
        QVERIFY(form->menuAction("menuEditSortOneUp")->isEnabled());
        QVERIFY(form->menuAction("menuEditCopy")->isEnabled());
        // Selecting everything turns the conversions on. Sort ascending stays off in both states.
        edit->selectAll();
        emit editMenu->aboutToShow();
        for (const char* name : conversions)
            QVERIFY2(form->menuAction(name)->isEnabled(), name);
        QVERIFY(!form->menuAction("menuEditSortAscend")->isEnabled());
        // Read-only: paste off, copy on.
        edit->setReadOnly(true);
        emit editMenu->aboutToShow();
        QVERIFY(!form->menuAction("menuEditPaste")->isEnabled());
        QVERIFY(form->menuAction("menuEditCopy")->isEnabled());
        // Hiding the menu enables paste again, even though the editor is still read-only.
        emit editMenu->aboutToHide();
        QVERIFY(form->menuAction("menuEditPaste")->isEnabled());
    }

    // The editor-option command, the last one built, opens its dialog now instead of
    // saying that it is not built; the editor's unbuilt commands still say so.
    void commandsNotBuiltSaySo()
    {
        Install inst;
        auto form = inst.start();
        showActive(form.get());
        form->procRefresh();
        TZunEdit* edit = ZunTest::focusedEdit(form);
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // Panel 6 is cleared first, so an older text cannot decide the check on it.
        form->procSetStatusBarString(6, QString());
        QString shown;
        // The hook records which dialog would run and rejects it instead of entering a modal loop.
        Zun::setDialogExecHook([&shown](QDialog* d) {
            shown = d->objectName();
            return int(QDialog::Rejected);
        });
        form->menuAction("menuToolEditorOption")->trigger();
        Zun::setDialogExecHook({});
        QCOMPARE(shown, QStringLiteral("Form6ZunOption"));
        QVERIFY2(!form->procGetStatusBarString(6).contains("まだ使えません"),
                 qPrintable(form->procGetStatusBarString(6)));
        // The editor's unbuilt line comment returns false, while copy returns true.
        QVERIFY(!edit->CommandDispatcher(TZunEdit::cmLineComment));
        QVERIFY(edit->CommandDispatcher(TZunEdit::cmCopy));
    }

    void fileStatesWithoutPage()
    {
        Install inst;
        auto form = inst.start();
        showActive(form.get());
        form->menuFileCloseClick();
        QCOMPARE(form->editPages()->count(), 0);
        QCOMPARE(form->funcMenuState(MenuCategory::File), 2);
        QCOMPARE(form->funcMenuState(MenuCategory::View), 3);
        QCOMPARE(form->funcMenuState(MenuCategory::Window), 1);
        emit form->popupMenu("MenuFile")->aboutToShow();
        QVERIFY(!form->menuAction("menuFileSave")->isEnabled());
        QVERIFY(form->menuAction("menuFileNewFile")->isEnabled());
        // The caret panel keeps its labels, with empty values.
        QCOMPARE(form->procGetStatusBarString(0), QStringLiteral("Line :  - Col :  Total : "));
        // A command disabled by the state does nothing, even from its shortcut.
        form->commandAction(MenuCategory::File, 9)->trigger(); // close
        QCOMPARE(form->editPages()->count(), 0);
        form->commandAction(MenuCategory::File, 0)->trigger(); // new
        QCOMPARE(form->editPages()->count(), 1);
    }

    // A new caret text repaints its own panel: the status bar is not laid out again (that
    // repainted every panel and the window behind them on each key) and the panels stay put.
    void typingLeavesTheStatusBarLayoutAlone()
    {
        Install inst;
        auto form = inst.start();
        showActive(form.get());
        TZunEdit* edit = ZunTest::mainEdit(form);
        QVERIFY(edit);
        edit->setFocus();
        QStatusBar* bar = form->statusBar();
        QWidget* caretPanel = bar->findChild<QWidget*>("StatusBarZunFormPanel0");
        QWidget* nextPanel = bar->findChild<QWidget*>("StatusBarZunFormPanel1");
        QVERIFY(caretPanel && nextPanel);
        // The end of the word collection is said in the message panel, which the first key
        // empties: both come before the keys looked at.
        QTRY_VERIFY(TZunWordListThread::attach(edit)->firstCollectionDone());
        QTest::keyClicks(edit, "x");
        QCoreApplication::processEvents();
        // nextX is read after the first key, so only the sixteen letters and the Return that
        // follow are measured.
        const int nextX = nextPanel->x();
        // Counts the layout requests that reach the status bar. Returning false lets each one
        // through unchanged.
        struct LayoutRequests : QObject {
            int count = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                count += e->type() == QEvent::LayoutRequest;
                return false;
            }
        } requests;
        bar->installEventFilter(&requests);
        QTest::keyClicks(edit, "abcdefghijklmnop");
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        bar->removeEventFilter(&requests);
        QVERIFY(form->procGetStatusBarString(0).startsWith(QStringLiteral("Line:2 - Col:1")));
        QCOMPARE(requests.count, 0);
        QCOMPARE(nextPanel->x(), nextX);
    }

    void shortcutsComeFromTheFile()
    {
        Install inst;
        QByteArray zsc = fixture("zunforo.zsc");
        // Item 4 moves from Ctrl+S to F5.
        zsc.replace("4=Ctrl+S;", "4=F5;");
        inst.write("cfg/zunforo.zsc", zsc);
        auto form = inst.start();
        QCOMPARE(form->menuAction("menuFileSave")->shortcut(), QKeySequence(Qt::Key_F5));
        // No action in the window may still carry Ctrl+S. Untouched items keep the file's keys,
        // such as F8 and Ctrl+Return.
        for (QAction* a : form->findChildren<QAction*>())
            QVERIFY2(a->shortcut() != QKeySequence(Qt::CTRL | Qt::Key_S), qPrintable(a->objectName()));
        QCOMPARE(form->menuAction("menuEditSelWord")->shortcut(), QKeySequence(Qt::Key_F8));
        QCOMPARE(form->menuAction("menuViewEditTabList")->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_Return));
    }

    void lastRunReopensTextAndBinaryPages()
    {
        Install inst;
        inst.write("data.bin", QByteArray(32, '\x01')); // the stored caret 16 lies inside
        inst.write("text.txt", "a\nb\nc\nd\n");
        inst.writeConfig({{"lastfile", "open=1;"},
                          {"lastfile", "file0=" + inst.path("data.bin") + "[0,16,2];"},
                          {"lastfile", "file1=" + inst.path("missing.txt") + "[1,1,1];"},
                          {"lastfile", "file2=" + inst.path("text.txt") + "[1,3,1];"}});
        auto form = inst.start();
        TZunPageControl* pages = form->editPages();
        QCOMPARE(pages->count(), 2);
        TZunEditHex* hex = ZunTest::pageAt(form, 0)->hexView();
        QVERIFY(hex);
        QCOMPARE(hex->SelStart, 16);
        TZunEdit* edit = ZunTest::pageAt(form, 1)->mainEdit();
        QVERIFY(edit);
        QCOMPARE(edit->caretLine(), 3);
        // The run state keeps the binary page a binary page.
        form->procSaveAppOption();
        const QStringList cfg = cfgLinesFromBytes(inst.read("cfg/zunforo.zcf"));
        // The top row is what the view could scroll to.
        QCOMPARE(CfgStore::getS(cfg, "lastfile", "file0="),
                 inst.path("data.bin") + QStringLiteral("[0,16,%1]").arg(hex->TopRow));
        // Saved entries are renumbered over the open pages: the text page moves to file1 and file2
        // is empty.
        QCOMPARE(CfgStore::getS(cfg, "lastfile", "file1="), inst.path("text.txt") + "[1,3,1]");
        QCOMPARE(CfgStore::getS(cfg, "lastfile", "file2="), QString());
    }

    void shortcutList()
    {
        Install inst;
        auto form = inst.start();
        form->procRefresh();
        const QStringList lines = form->funcShortcutListLines();
        // Each item and its key are joined by six tabs. Items with no key show Unknown.
        const QString tabs(6, '\t');
        QCOMPARE(lines.first(), QStringLiteral("--- Application Level --------------------"));
        QVERIFY(lines.contains("新規作成" + tabs + "Ctrl+N"));
        QVERIFY(lines.contains("タブ ⇒ 空白2" + tabs + "Unknown"));
        // Sub-items come before the submenu that holds them.
        QVERIFY(lines.indexOf("昇順" + tabs + "Unknown") < lines.indexOf("行並べ替え" + tabs + "Unknown"));
        // The system section's line itself starts with a CRLF.
        QVERIFY(lines.contains("\r\n--- System Level --------------------"));
        // The command writes ShotCut.txt into cfg and opens it as the current page, with no
        // message.
        form->menuToolViewShortcutClick();
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('|')));
        QVERIFY(inst.read("cfg/ShotCut.txt").startsWith("--- Application Level"));
        QCOMPARE(form->editPages()->tabText(form->editPages()->currentIndex()),
                 QStringLiteral("ShotCut.txt"));
    }

    void droppedFilesAndFolders()
    {
        Install inst;
        inst.write("one.txt", "1\n");
        inst.write("two.txt", "2\n");
        auto form = inst.start();
        const int before = form->editPages()->count();
        auto drop = [&form](const QStringList& paths) { form->FormDropFiles(paths); };
        // A drop that includes a folder shows the message and opens nothing, not even the file
        // dropped with it.
        drop({inst.path("ext"), inst.path("one.txt")});
        QCOMPARE(m_messages, QStringList{"これはフォルダです。\nファイルをドロップして下さい"});
        QCOMPARE(form->editPages()->count(), before);
        drop({inst.path("one.txt"), inst.path("two.txt")});
        // Files open after the existing pages, in the order dropped.
        QCOMPARE(form->editPages()->count(), before + 2);
        QCOMPARE(form->editPages()->tabText(before), QStringLiteral("one.txt"));
        QCOMPARE(form->editPages()->tabText(before + 1), QStringLiteral("two.txt"));
    }

    // A settings file that cannot be written is said once per run, naming the file; the
    // window goes on.
    void failedSettingsWriteIsReportedOnce()
    {
        Install inst;
        auto form = inst.start();
        QVERIFY(QFile::remove(inst.path("cfg/zunforo.zus")));
        QVERIFY(QDir(inst.path("cfg")).mkdir("zunforo.zus")); // a folder cannot be replaced
        m_messages.clear();
        // Both saves fail, but only one message comes, possibly late, so the count is compared
        // with retries. The wait afterwards gives a duplicate time to appear.
        QVERIFY(!form->procSaveAppOption());
        QVERIFY(!form->procSaveAppOption());
        QTRY_COMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].contains("zunforo.zus"));
        QTest::qWait(50);
        QCOMPARE(m_messages.size(), 1);
        // The other files were written all the same.
        QVERIFY(!inst.read("cfg/zunforo.zcf").isEmpty());

        // Leaving, it is said before the window goes. (A file that could not be read at
        // the start is not written at all: the folder comes after it.)
        QVERIFY(QDir(inst.path("cfg")).rmdir("zunforo.zus"));
        // This window starts with a readable file, and the folder is made afterwards. Closing must
        // report it once and still close.
        auto leaving = inst.start();
        QVERIFY(QFile::remove(inst.path("cfg/zunforo.zus")));
        QVERIFY(QDir(inst.path("cfg")).mkdir("zunforo.zus"));
        m_messages.clear();
        QVERIFY(leaving->close());
        QCOMPARE(m_messages.filter("zunforo.zus").size(), 1);
    }

    void outputListsTakeTheirFonts()
    {
        Install inst;
        // Each list takes its own font section.
        inst.writeConfig({{"search font", "name=Noto Sans Mono CJK JP;"},
                          {"search font", "size=13;"},
                          {"clipboard font", "size=7;"}});
        auto form = inst.start();
        auto* search = form->findChild<TZunListBox*>("ListBoxZunSearchResult");
        auto* clip = form->findChild<TZunListBox*>("ListBoxZunClipHistory");
        QCOMPARE(search->font().family(), QStringLiteral("Noto Sans Mono CJK JP"));
        QCOMPARE(search->font().pointSize(), 13);
        QCOMPARE(clip->font().pointSize(), 7);
    }

    // The title goes to the window and to boxes that name no caption of their own; the
    // input-method state comes back after any modal dialog.
    void titleAndModalEnd()
    {
        Install inst;
        inst.write("a.txt", "x\n");
        auto form = inst.start();
        showActive(form.get());
        QVERIFY(form->procOpenFile(inst.path("a.txt")));
        form->procSetTitle(2);
        // The title for mode 2 is the program name, a bar and the absolute path.
        const QString title = "ZunforoEE | " + QFileInfo(inst.path("a.txt")).absoluteFilePath();
        QCOMPARE(form->windowTitle(), title);
        // showMessage names no caption of its own, so the box recorded here must carry the window
        // title.
        ZunTest::MessageBoxes boxes;
        showMessage(form.get(), "x");
        QCOMPARE(boxes.asked.value(0).caption, title);

        form->procRefresh();
        TZunEdit* edit = ZunTest::focusedEdit(form);
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // Panel 2 holds stale text. After the modal dialog ends, it shows IME or nothing according
        // to the editor's ImeOpen.
        form->procSetStatusBarString(2, "stale");
        QDialog dialog(form.get());
        // The zero-delay accept runs inside exec's own loop, so exec returns.
        QTimer::singleShot(0, &dialog, &QDialog::accept);
        dialog.exec();
        QCOMPARE(form->procGetStatusBarString(2), edit->ImeOpen ? QString("IME") : QString());
    }

    void closeQuery()
    {
        Install inst;
        auto form = inst.start();
        form->procRefresh();
        TZunEdit* edit = ZunTest::mainEdit(form);
        edit->setText("changed");
        // A background job holds the editor: closing is refused without a word.
        edit->ThreadIdle = false;
        QVERIFY(!form->close());
        QVERIFY(m_messages.isEmpty());
        edit->ThreadIdle = true;
        // Cancel keeps the changed page and leaves closingApp false. No then lets the window close
        // and removes the page.
        m_boxes.otherwise = ZunTest::always(QMessageBox::Cancel);
        QVERIFY(!form->close());
        QCOMPARE(form->editPages()->count(), 1);
        QVERIFY(!form->probe().closingApp);
        m_boxes.otherwise = ZunTest::always(QMessageBox::No);
        QVERIFY(form->close());
        QCOMPARE(form->editPages()->count(), 0);
    }
};

ZUN_TEST(TestMainForm)
#include "tst_mainform.moc"
