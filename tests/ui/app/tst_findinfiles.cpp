// Runs in files from the window: the result pane, the Search menu while a run goes on,
// opening a result, stopping, and pages that a replace rewrote.
#include "app/ui/zunMainForm.h"
#include "navigation/core/cursortrace.h"
#include "search/ui/zunFindReplaceForm.h"
#include "tools/ui/zunListBox.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zunmessages.h"
#include "zunpages.h"
#include "zuntest.h"

#include <QAction>

using namespace Zun;

class TestFindInFiles : public QObject {
    Q_OBJECT
private:
    // Made with the window and kept for its whole life.
    static TForm4FindReplace* dialog(const TForm1Zunfor* form)
    {
        return form->findChild<TForm4FindReplace*>(QStringLiteral("Form4FindReplace"));
    }
    static void startRun(TForm1Zunfor* form, int mode, const QString& directory,
                         const QString& word, const QString& replacement = {})
    {
        TForm4FindReplace* d = dialog(form);
        d->DialogMode = mode;
        d->FindWord = word;
        d->ReplaceWord = replacement;
        d->FilterText = QStringLiteral("*.txt");
        d->DirectoryText = directory;
        d->SingleFileFilter = false;
        form->procOnFindInDirectory();
    }

    static TZunListBox* pane(TForm1Zunfor* form)
    {
        return form->findChild<TZunListBox*>(QStringLiteral("ListBoxZunSearchResult"));
    }

    ZunTest::MessageBoxes m_boxes{ZunTest::always(QMessageBox::Yes)};

private slots:
    void init() { m_boxes.clear(); }

    void findRunFillsThePaneAndOpensResults()
    {
        ZunTest::OpenedPage page;
        page.inst.writeConfig({{"cursol trace", "num=100;"}}); // the trace is off by default
        QVERIFY(page.open("src/a.txt", "one\n"));
        page.inst.write("tree/b.txt", "x\n  needle here\n");
        const QString b = page.inst.path("tree/b.txt");
        TForm1Zunfor* form = page.form.get();
        startRun(form, TForm4FindReplace::FindInFiles, page.inst.path("tree"), "needle");
        QVERIFY(form->probe().inFilesRunning);
        QTRY_VERIFY(!form->searchThread());
        QVERIFY(!form->probe().inFilesRunning);
        QCOMPARE(dialog(form)->DialogMode, int(TForm4FindReplace::Closed));
        TZunListBox* results = pane(form);
        QCOMPARE(results->lines(),
                 (QStringList{"ディレクトリから検索", "ファイルを抽出しています。",
                              "対象ファイル : 1", "ディレクトリでneedleを検索しています。",
                              b + " (2,3):  needle here", "1件見つかりました。", "検索終了"}));
        QCOMPARE(results->ResultFirstLine, 4);
        QCOMPARE(results->ResultLastLine, 4);

        results->setCaretLine(4);
        form->procOnListBoxZunSearchResultDblClick();
        QCOMPARE(ZunTest::focusedEdit(form)->FileName(), b);
        QCOMPARE(ZunTest::focusedEdit(form)->selectedText(), QStringLiteral("needle"));
        // The jump is remembered in the cursor trace as an event where the caret was before
        // it (the file had just opened: its first line).
        const std::optional<TraceEntry> entry = parseTraceEntry(form->probe().traceList.last());
        QVERIFY(entry);
        QCOMPARE(entry->path, b);
        QCOMPARE(entry->line, 1);
        QCOMPARE(entry->kind, int(TraceKind::Event));
    }

    // Result places count the file's lines and characters; a file with a long line is shown
    // in display rows, and the jump still selects the match, in a row after the first too.
    void resultInALongLineIsFoundInItsRow()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("src/a.txt", "one\n"));
        page.inst.write("tree/long.txt", "first\n" + QByteArray(30000, 'x') + "needle" +
                                             QByteArray(30000, 'y') + "\nneedle last\n");
        TForm1Zunfor* form = page.form.get();
        startRun(form, TForm4FindReplace::FindInFiles, page.inst.path("tree"), "needle");
        QTRY_VERIFY(!form->searchThread());
        TZunListBox* results = pane(form);
        QCOMPARE(results->ResultLastLine - results->ResultFirstLine, 1);
        for (int i = results->ResultFirstLine; i <= results->ResultLastLine; ++i) {
            results->setCaretLine(i);
            form->procOnListBoxZunSearchResultDblClick();
            QVERIFY(ZunTest::focusedEdit(form)->doc().softBreakRows() > 0);
            QCOMPARE(ZunTest::focusedEdit(form)->selectedText(), QStringLiteral("needle"));
        }
        int line = 0, index = 0;
        ZunTest::focusedEdit(form)->getCursorPosition(&line, &index);
        QCOMPARE(line, ZunTest::focusedEdit(form)->lines() - 2);
    }

    // A replacement with a line break shows as two pane lines in the run's message: the
    // result lines are counted as the pane shows them.
    void resultLinesAfterAMessageOfTwoLines()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("a.txt", "one\n"));
        page.inst.write("tree/b.txt", "x needle\n");
        const QString b = page.inst.path("tree/b.txt");
        TForm1Zunfor* form = page.form.get();
        startRun(form, TForm4FindReplace::ReplaceInFiles, page.inst.path("tree"), "needle",
                 "new\nline");
        QTRY_VERIFY(!form->searchThread());
        TZunListBox* results = pane(form);
        QCOMPARE(results->lines().mid(2, 4),
                 (QStringList{"ディレクトリでneedleをnew", "lineに置換しています。",
                              "対象 : 1ファイル", b + " (1,3):x new"}));
        QCOMPARE(results->ResultFirstLine, 5);
        QCOMPARE(results->ResultLastLine, 5);
    }

    // While a run goes on the Search menu offers only its stop command.
    void menuWhileRunning()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("a.txt", "one\n"));
        page.inst.write("tree/b.txt", "one\n");
        TForm1Zunfor* form = page.form.get();
        // The run's end is reported through the event loop: until then it goes on.
        startRun(form, TForm4FindReplace::FindInFiles, page.inst.path("tree"), "one");
        QCOMPARE(form->funcMenuState(MenuCategory::Search), int(SearchMenu::InFiles));
        form->procOnStopSearch();
        // The run showed its results pane, which took the focus from the editor.
        page.edit->setFocus();
        QTRY_COMPARE(form->funcMenuState(MenuCategory::Search), int(SearchMenu::Editable));
    }

    void stopEndsTheRun()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("a.txt", "one\n"));
        for (int i = 0; i < 200; ++i)
            page.inst.write(QStringLiteral("many/%1.txt").arg(i),
                            QByteArray("hit\n").repeated(200));
        TForm1Zunfor* form = page.form.get();
        startRun(form, TForm4FindReplace::FindInFiles, page.inst.path("many"), "hit");
        form->menuSearchReplaceInFilesStopClick();
        QTRY_VERIFY(!form->searchThread());
        const QStringList lines = pane(form)->lines();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.last(), QStringLiteral("検索終了"));
        QVERIFY(lines.contains(QStringLiteral("終了コマンドが発行されました。")));
    }

    // A replace run rewrites an open page's file: the page reloads it.
    void replaceReloadsOpenPages()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("tree/a.txt", "old text\n"));
        TForm1Zunfor* form = page.form.get();
        startRun(form, TForm4FindReplace::ReplaceInFiles, page.inst.path("tree"), "old", "new");
        QTRY_VERIFY(!form->searchThread());
        QTRY_COMPARE(ZunTest::focusedEdit(form)->text(), QStringLiteral("new text\n"));
        QVERIFY(pane(form)->lines().contains(QStringLiteral("置換終了")));
    }

    // The Search menu's command takes the last replace run back: exact bytes of every
    // file still as the run left it, and a file edited in between is left and named.
    void replaceIsPutBack()
    {
        ZunTest::Installation inst;
        const QByteArray sjis("\x8c\x9f\x8d\xf5 old\r\nold\r\n");
        const QByteArray utf16("\xFF\xFEo\0l\0d\0\r\0\n\0", 12);
        inst.write("tree/sjis.txt", sjis);
        inst.write("tree/sub/u16.txt", utf16);
        inst.write("tree/edited.txt", "old\n");
        TForm1Zunfor::Options o;
        o.programDir = inst.path("bin");
        o.registerInstance = false;
        o.recoveryDir = inst.path("state/recovery");
        auto form = std::make_unique<TForm1Zunfor>(o);
        QAction* undo = form->menuAction(QStringLiteral("menuSearchReplaceInFilesUndo"));
        QVERIFY(undo);

        startRun(form.get(), TForm4FindReplace::ReplaceInFiles, inst.path("tree"), "old", "new");
        QTRY_VERIFY(!form->searchThread());
        const QStringList ran = pane(form.get())->lines();
        QCOMPARE(ran.mid(ran.size() - 2),
                 (QStringList{"置換終了",
                              "3個のファイルは「ファイル内置換を元に戻す」で元に戻せます。"}));
        QVERIFY(undo->isEnabled());
        QVERIFY(ZunTest::fileContents(inst.path("tree/sjis.txt")) != sjis);
        inst.write("tree/edited.txt", "mine\n");

        form->menuSearchReplaceInFilesUndoClick();
        QCOMPARE(m_boxes.log.size(), 1);
        QVERIFY(m_boxes.log.first().contains(QStringLiteral("3個のファイル")));
        QCOMPARE(ZunTest::fileContents(inst.path("tree/sjis.txt")), sjis);
        QCOMPARE(ZunTest::fileContents(inst.path("tree/sub/u16.txt")), utf16);
        QCOMPARE(ZunTest::fileContents(inst.path("tree/edited.txt")), QByteArray("mine\n"));
        const QStringList back = pane(form.get())->lines();
        QVERIFY2(
            back.contains(QStringLiteral("置換の後に変更されているため元に戻しませんでした。::") +
                          inst.path("tree/edited.txt")),
            qPrintable(back.join('\n')));
        QVERIFY(back.contains(QStringLiteral("元に戻しました。::") + inst.path("tree/sjis.txt")));
        QCOMPARE(back.last(), QStringLiteral("2個のファイルを元に戻しました。"));
        QVERIFY(!undo->isEnabled());
        QVERIFY(!QFileInfo::exists(inst.path("state/replace-undo")));
    }

    // A window closed during a run stops it and waits for its thread: the thread ends
    // before the window is gone and goes with it.
    void windowOutlivesNoRun()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("a.txt", "one\n"));
        // Far more than a run gets through while the window closes.
        for (int i = 0; i < 1000; ++i)
            page.inst.write(QStringLiteral("many/%1.txt").arg(i),
                            QByteArray("hit\n").repeated(500));
        startRun(page.form.get(), TForm4FindReplace::FindInFiles, page.inst.path("many"), "hit");
        const QPointer<TZunSearchThread> thread = page.form->searchThread();
        QVERIFY(thread);
        QVERIFY(thread->isRunning());
        // Written by the worker only, read after it has ended.
        QStringList said;
        bool finished = false;
        connect(
            thread, &TZunSearchThread::linesReady, thread,
            [&said](const QStringList& lines) { said << Zun::paneLinesOf(lines); },
            Qt::DirectConnection);
        connect(
            thread, &QThread::finished, thread, [&finished] { finished = true; },
            Qt::DirectConnection);
        page.form.reset();
        QVERIFY(finished);
        QVERIFY(thread.isNull());
        QVERIFY(said.contains(QStringLiteral("終了コマンドが発行されました。")));
        QCOMPARE(said.last(), QStringLiteral("検索終了"));
    }
};

ZUN_TEST(TestFindInFiles)
#include "tst_findinfiles.moc"
