// Find and replace in a document: the window's commands with the dialog's texts and
// options, and the dialog's own checks.
#include "app/ui/zunMainForm.h"
#include "editor/ui/zunWordListThread.h"
#include "search/ui/zunFindReplaceForm.h"
#include "tools/ui/zunInputBox.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zunmessages.h"
#include "zunpages.h"
#include "zuntest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

using namespace Zun;

class TestFindReplace : public QObject {
    Q_OBJECT
private:
    // Records each message box instead of leaving it on screen; every entry is the caption and the
    // text joined by '|', as the comparison with "検索|…" below shows.
    ZunTest::MessageBoxes m_boxes{ZunTest::MessageBoxes::Log::CaptionAndText};
    // Declared after m_boxes, so it binds to a log that already exists; clearing through either
    // name empties the same list.
    QStringList& m_messages = m_boxes.log;
    // Made with the window and kept for its whole life.
    static TForm4FindReplace* dialog(const TForm1Zunfor* form)
    {
        // Looked up by object name under the window; findChild gives nullptr when no such child
        // exists, and the tests use the result without checking.
        return form->findChild<TForm4FindReplace*>(QStringLiteral("Form4FindReplace"));
    }
    // Keeps what follows the last '|', that is the message text without its caption: "A|B" gives
    // "B". It calls last(), so at least one message must have been logged.
    QString lastText() const { return m_messages.last().section(QLatin1Char('|'), -1); }

private slots:
    // Qt Test runs this before each test function, so counts such as size() == 1 start from an
    // empty log.
    void init() { m_boxes.clear(); }
    // Runs after each test function. multiLineEntry installs a hook that captures its local
    // variables by reference; dropping the hook here keeps it from outliving them.
    void cleanup() { setMultiInputHook({}); }

    // Forward finds walk the matches, then say the end was reached and start over.
    void findWalksAndWraps()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("a.txt", "値 x\n検索 and 検索\n"));
        TForm4FindReplace* d = dialog(page.form.get());
        d->FindWord = QStringLiteral("検索");
        page.edit->setCursorPosition(0, 0);
        page.form->menuSearchNextClick();
        QCOMPARE(page.edit->selectedText(), QStringLiteral("検索"));
        int line = 0, index = 0;
        page.edit->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        page.form->menuSearchNextClick();
        page.edit->getCursorPosition(&line, &index);
        // The line is "検索 and 検索": 2 + 1 + 3 + 1 = 7 characters come before the second match,
        // which ends at 9. Counting UTF-8 bytes would give 17, so the index is in characters.
        QCOMPARE(index, 9); // after the second one: columns count characters
        // Panel 6 stays empty while a further match was still found.
        QVERIFY(page.form->procGetStatusBarString(6).isEmpty());
        page.form->menuSearchNextClick();
        QCOMPARE(page.form->procGetStatusBarString(6),
                 QStringLiteral("ファイルの末尾まで検索しました。"));
        QCOMPARE(page.edit->caretLine(), 1);
        // From the start, the next find selects the first match again.
        page.form->menuSearchNextClick();
        QCOMPARE(page.edit->selectedText(), QStringLiteral("検索"));
        // Backward from there: nothing before the first match.
        page.form->menuSearchPreviewClick();
        // Going backward past the first match shows the same panel text as going forward past the
        // last one.
        QCOMPARE(page.form->procGetStatusBarString(6),
                 QStringLiteral("ファイルの末尾まで検索しました。"));
    }

    // F3 past the last match: the caret goes back to the start and the message stays
    // there until the user's next key replaces it.
    void findEndMessageStaysAfterTheKey()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("a.txt", "x\n検索 y\nz\n"));
        // The word collection that opening starts at its first poll writes the same panel:
        // let it start and finish.
        QTRY_VERIFY(TZunWordListThread::attach(page.edit)->firstCollectionDone());
        dialog(page.form.get())->FindWord = QStringLiteral("検索");
        page.edit->setCursorPosition(0, 0);
        // F3 goes through the editor's key handling rather than calling the menu slot directly.
        QTest::keyClick(page.edit, Qt::Key_F3);
        QCOMPARE(page.edit->selectedText(), QStringLiteral("検索"));
        QTest::keyClick(page.edit, Qt::Key_F3);
        // Queued events run before the checks, so a later write to the panel would already show
        // here.
        QCoreApplication::processEvents();
        QCOMPARE(page.edit->caretLine(), 1);
        QCOMPARE(page.edit->caretColumn(), 1);
        QCOMPARE(page.form->procGetStatusBarString(6),
                 QStringLiteral("ファイルの末尾まで検索しました。"));
        // Any next key clears the message; Down moves the caret without editing the text.
        QTest::keyClick(page.edit, Qt::Key_Down);
        QVERIFY(page.form->procGetStatusBarString(6).isEmpty());
    }

    void emptyMatchesMoveOnAndBadPatternsAreSaid()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("a.txt", "ab\n"));
        TForm4FindReplace* d = dialog(page.form.get());
        d->OptRegExp = true;
        // "^" matches an empty text at each line start. Every find has to move past such an empty
        // match, or repeated finds would stay on the same spot and never reach the end message.
        d->FindWord = QStringLiteral("^");
        page.edit->setCursorPosition(0, 0);
        page.form->menuSearchNextClick();
        page.form->menuSearchNextClick();
        // Never stuck at the same place.
        QCOMPARE(page.form->procGetStatusBarString(6),
                 QStringLiteral("ファイルの末尾まで検索しました。"));
        // An unbalanced group: the pattern cannot be compiled.
        d->FindWord = QStringLiteral("a(");
        page.form->menuSearchNextClick();
        // Exactly one message box, with its caption and text, and nothing else is logged for the
        // bad pattern.
        QCOMPARE(m_messages, QStringList{"検索|パラメータに誤りがあります"});
        d->ReplaceWord = QStringLiteral("x");
        // Replace all with the same bad pattern changes nothing in the text and logs one more
        // message.
        page.form->procOnReplaceAll();
        QCOMPARE(page.edit->text(), QStringLiteral("ab\n"));
        QCOMPARE(m_messages.size(), 2);
    }

    void replaceAll_data()
    {
        // Each row runs on the text "a-a\na\n" with the caret at (0, 1), just after the first 'a'.
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<bool>("regExp");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("status");
        // Area 0 covers the whole file: all three 'a's are replaced.
        QTest::newRow("whole file") << 0 << "a"
                                    << "xyz" << false << "xyz-xyz\nxyz\n"
                                    << "3件置換しました。";
        // Area 1 starts at the caret: the 'a' before (0, 1) stays and the two after it are
        // replaced.
        QTest::newRow("from the caret on") << 1 << "a"
                                           << "xyz" << false << "a-xyz\nxyz\n"
                                           << "2件置換しました。";
        // "(a)-(a)" matches once, on the first line; "$2+$1" swaps the two groups and joins them
        // with '+'.
        QTest::newRow("groups") << 0 << "(a)-(a)"
                                << "$2+$1" << true << "a+a\na\n"
                                << "1件置換しました。";
        // The pattern has a single group, so "$2" refers to none: the text stays as it was and
        // panel 6 ends up empty instead of showing a count.
        QTest::newRow("a missing group") << 0 << "(a)"
                                         << "$2" << true << "a-a\na\n"
                                         << "";
        // With no match the count message is still shown, with 0. Compare the row above, where the
        // panel is empty.
        QTest::newRow("nothing matched") << 0 << "zz"
                                         << "y" << false << "a-a\na\n"
                                         << "0件置換しました。";
    }
    void replaceAll()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("r.txt", "a-a\na\n"));
        TForm4FindReplace* d = dialog(page.form.get());
        d->FindWord = ZUN_DATA(QString, find);
        d->ReplaceWord = ZUN_DATA(QString, replace);
        d->OptRegExp = ZUN_DATA(bool, regExp);
        d->ReplaceArea = ZUN_DATA(int, area);
        page.edit->setCursorPosition(0, 1);
        page.form->procOnReplaceAll();
        QCOMPARE(page.edit->text(), ZUN_DATA(QString, expected));
        QCOMPARE(page.form->procGetStatusBarString(6), ZUN_DATA(QString, status));
        // Rows that changed the text must come back with a single undo. Unchanged rows are
        // skipped, because they leave nothing to undo.
        if (page.edit->text() != QStringLiteral("a-a\na\n")) {
            page.edit->undo();
            QCOMPARE(page.edit->text(), QStringLiteral("a-a\na\n"));
        }
    }

    // Only the matched stretches are replaced: every other line keeps its bookmark and
    // gets no change mark, and one undo takes every replacement back.
    void replaceAllLeavesOtherLinesAlone_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<bool>("regExp");
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("expected");
        // The 0-based lines that changedLines(false) must report after the run: only the lines
        // that held a match.
        QTest::addColumn<QList<int>>("changed");
        // Whether the window is split into two panes before the run.
        QTest::addColumn<bool>("divided");
        QTest::newRow("one match on the first line") << QByteArray("x1\nl2\nl3\nl4\nl5\n") << "x"
                                                     << "y" << false << 0 << "y1\nl2\nl3\nl4\nl5\n"
                                                     << QList<int>{0} << false;
        QTest::newRow("longer and shorter texts on several lines")
            << QByteArray("ab ab\nl2\nab\nl4\nxab\n") << "ab"
            << "longer" << false << 0 << "longer longer\nl2\nlonger\nl4\nxlonger\n"
            << QList<int>{0, 2, 4} << false;
        QTest::newRow("groups of a regular expression")
            << QByteArray("k=1\nl2\nk=22\nl4\nl5\n") << "k=(\\d+)"
            << "$1" << true << 0 << "1\nl2\n22\nl4\nl5\n"
            << QList<int>{0, 2} << false;
        // An empty replacement deletes the matches. "x1" lies before the caret at (1, 1), so it is
        // not replaced.
        QTest::newRow("from the caret on: a match before it stays")
            << QByteArray("x1\nl2\nx3\nl4\nx5\n") << "x"
            << "" << false << 1 << "x1\nl2\n3\nl4\n5\n"
            << QList<int>{2, 4} << false;
        // Line ends stay CR LF, and the lines between the two matches get no mark.
        QTest::newRow("CR LF document") << QByteArray("x1\r\nl2\r\nl3\r\nl4\r\nx5\r\n") << "x"
                                        << "yy" << false << 0 << "yy1\r\nl2\r\nl3\r\nl4\r\nyy5\r\n"
                                        << QList<int>{0, 4} << false;
        QTest::newRow("divided page: the other pane's caret between two matches stays")
            << QByteArray("ab\nl2\nab\nl4\nl5\n") << "ab"
            << "c" << false << 0 << "c\nl2\nc\nl4\nl5\n"
            << QList<int>{0, 2} << true;
    }
    void replaceAllLeavesOtherLinesAlone()
    {
        QFETCH(QByteArray, text);
        ZunTest::OpenedPage page;
        QVERIFY(page.open("b.txt", text));
        TZunEdit* edit = page.edit;
        edit->setBookmark(3, 1, 4);
        edit->setCursorPosition(1, 1);
        if (ZUN_DATA(bool, divided)) {
            page.form->menuWindowDivideClick();
            QVERIFY(ZunTest::subEdit(page.form));
            ZunTest::subEdit(page.form)->setCursorPosition(4, 0);
        }
        TForm4FindReplace* d = dialog(page.form.get());
        d->FindWord = ZUN_DATA(QString, find);
        d->ReplaceWord = ZUN_DATA(QString, replace);
        d->OptRegExp = ZUN_DATA(bool, regExp);
        d->ReplaceArea = ZUN_DATA(int, area);
        page.form->procOnReplaceAll();
        QCoreApplication::processEvents();
        QCOMPARE(edit->text(), ZUN_DATA(QString, expected));
        QCOMPARE(edit->changedLines(false), ZUN_DATA(QList<int>, changed));
        // A caret between two matches keeps its place in the text.
        int line = 0, index = 0;
        edit->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(index, 1);
        // Ctrl+3 finds its bookmark; F2 stops at changed lines only.
        TZunEdit* focused = ZunTest::focusedEdit(page.form);
        // Ctrl+Home starts from the top, so the Ctrl+3 jump below is measured from a known place.
        QTest::keyClick(focused, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(focused, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(focused->caretLine(), 4);
        const QList<int>& changed = ZUN_DATA(QList<int>, changed);
        const auto below =
            std::find_if(changed.begin(), changed.end(), [](int l) { return l > 3; });
        QTest::keyClick(focused, Qt::Key_F2);
        // The + 1 turns the 0-based line index into the 1-based caretLine().
        QCOMPARE(focused->caretLine(), (below != changed.end() ? *below : changed.first()) + 1);
        // A single Ctrl+Z must bring back the exact opened bytes, CR LF included, so all the
        // replacements form one undo step.
        QTest::keyClick(focused, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->text().toUtf8(), text);
        // The bookmark is still on the same line after the undo.
        QCOMPARE(edit->bookmarkLine(3), 4);
        // Undoing back to the opened text leaves the editor unmodified.
        QVERIFY(!edit->isModified());
    }

    // Replacements far apart are made as one change with the text between them; undoing
    // and redoing them marks the matched lines only, as the replacement did.
    void undoAndRedoMarkTheMatchedLines()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("u.txt", "ab\nl2\nl3 ab ab\nl4\nab\n"));
        TZunEdit* edit = page.edit;
        edit->setCursorPosition(5, 0);
        TForm4FindReplace* d = dialog(page.form.get());
        d->FindWord = QStringLiteral("ab");
        d->ReplaceWord = QStringLiteral("xyz");
        page.form->procOnReplaceAll();
        QCOMPARE(edit->text(), QStringLiteral("xyz\nl2\nl3 xyz xyz\nl4\nxyz\n"));
        const QList<int> matched{0, 2, 4};
        // The lines "l2" and "l4" lie inside the one change, yet they get no mark.
        QCOMPARE(edit->changedLines(false), matched);
        // After a save, changedLines(true) reports nothing, while the undo below brings the
        // matched lines back under both arguments.
        page.form->menuFileSaveClick();
        QCOMPARE(edit->changedLines(true), QList<int>{});
        edit->undo();
        QCOMPARE(edit->text(), QStringLiteral("ab\nl2\nl3 ab ab\nl4\nab\n"));
        QCOMPARE(edit->changedLines(true), matched);
        QCOMPARE(edit->changedLines(false), matched);
        // Saving again before the redo means that what changedLines(true) reports next comes from
        // the redo alone.
        page.form->menuFileSaveClick();
        edit->redo();
        QCOMPARE(edit->text(), QStringLiteral("xyz\nl2\nl3 xyz xyz\nl4\nxyz\n"));
        QCOMPARE(edit->changedLines(true), matched);
        // Typed changes after it are marked as ever.
        edit->setCursorPosition(1, 0);
        QTest::keyClicks(edit, "q");
        QCOMPARE(edit->changedLines(true), QList<int>({0, 1, 2, 4}));
    }

    // A long line is shown in display rows: a match that runs across a row's end is found
    // and replaced, and the file gets exactly the replaced text.
    void matchAcrossADisplayBreak()
    {
        ZunTest::OpenedPage page;
        // One line of 2045 + 6 + 8000 characters, long enough for the editor to show it as display
        // rows; the match begins at offset 2045.
        const QByteArray line = QByteArray(2045, 'x') + "needle" + QByteArray(8000, 'y');
        QVERIFY(page.open("long.txt", line + "\nneedle\n"));
        QVERIFY(page.edit->doc().softBreakRows() > 0);
        TForm4FindReplace* d = dialog(page.form.get());
        d->FindWord = QStringLiteral("needle");
        d->ReplaceWord = QStringLiteral("pin");
        page.edit->setCursorPosition(0, 0);
        page.form->menuSearchNextClick();
        // The break sits inside the match: seven bytes in the editor.
        QCOMPARE(page.edit->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 2045L);
        QCOMPARE(page.edit->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND), 2052L);
        page.form->procOnReplaceAll();
        // Two replacements: the one in the long line and the "needle" on the next line.
        QCOMPARE(page.form->procGetStatusBarString(6), QStringLiteral("2件置換しました。"));
        page.form->menuFileSaveClick();
        // The saved file has exactly "pin" in place of the match, with no break byte left in it.
        QCOMPARE(page.inst.read("long.txt"),
                 QByteArray(2045, 'x') + "pin" + QByteArray(8000, 'y') + "\npin\n");
        // The replaced line is shown in rows again.
        QVERIFY(page.edit->lines() > 4);
    }

    void replaceOneThenFindsTheNext()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("r.txt", "cat cat cat\n"));
        TForm4FindReplace* d = dialog(page.form.get());
        d->FindWord = QStringLiteral("cat");
        d->ReplaceWord = QStringLiteral("dog");
        page.edit->setCursorPosition(0, 0);
        page.form->menuSearchNextClick();
        // The selected match is replaced and the next "cat" is selected, ready for the next
        // replace.
        page.form->procOnReplace();
        QCOMPARE(page.edit->text(), QStringLiteral("dog cat cat\n"));
        QCOMPARE(page.edit->selectedText(), QStringLiteral("cat"));
        QCOMPARE(page.form->procGetStatusBarString(6), QStringLiteral("1件置換しました。"));
    }

    // The dialog: texts are checked first; find mode closes after a find, replace stays.
    void dialogModes()
    {
        // A dialog of its own, with no window; findRequested is counted instead of running a
        // search.
        TForm4FindReplace d;
        int finds = 0;
        connect(&d, &TForm4FindReplace::findRequested, this, [&finds] { ++finds; });
        d.procSetupFind(QString());
        d.open();
        d.ComboBoxFind->setEditText(QString());
        // With an empty find text there is one message box and no signal.
        d.ButtonFind->click();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].endsWith("|検索単語を入力して下さい。"));
        QCOMPARE(finds, 0);
        d.ComboBoxFind->setEditText("word");
        d.ButtonFind->click();
        QCOMPARE(finds, 1);
        // In find mode, a successful find hides the dialog.
        QVERIFY(!d.isVisible());
        // The used text goes to the front of the find history.
        QCOMPARE(d.ComboBoxFind->itemText(0), QStringLiteral("word"));

        d.procSetupReplace(QStringLiteral("WORD"));
        d.open();
        // Another letter case is no second history entry.
        QCOMPARE(d.ComboBoxFind->count(), 1);
        d.ButtonFind->click();
        QCOMPARE(finds, 2);
        // In replace mode the dialog stays open after a find.
        QVERIFY(d.isVisible());
        m_messages.clear();
        // The replace text was never filled in, so replacing is refused with a message.
        d.ButtonReplace->click();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].endsWith("|置換単語を入力して下さい。"));
        d.ButtonClose->click();
        // Closing records the Closed mode in DialogMode.
        QCOMPARE(d.DialogMode, int(TForm4FindReplace::Closed));
    }

    // Texts from the multi-line box end up in the histories; cancelling or unchecking
    // changes nothing.
    void multiLineEntry()
    {
        TForm4FindReplace d;
        QList<MultiInputRequest> asked;
        std::optional<MultiInputResult> answer = MultiInputResult{"a\nb", "c\nd"};
        // Every request is logged in asked. The current value of answer is returned, and an empty
        // optional stands for a cancelled box.
        setMultiInputHook([&](const MultiInputRequest& r) {
            asked << r;
            return answer;
        });
        d.procSetupReplace(QStringLiteral("first"));
        d.open();
        d.ComboBoxReplace->setEditText(QStringLiteral("old"));
        // Checking the box asks once, with the current find text ("first", set up by
        // procSetupReplace) and replace text ("old"), positioned at MultiLineAnchor; the answered
        // texts then fill both combo boxes.
        d.CheckBoxMultiLine->click();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].caption, QStringLiteral("複数行検索"));
        QCOMPARE(asked[0].findText, QStringLiteral("first"));
        QCOMPARE(asked[0].replaceText, QStringLiteral("old"));
        QCOMPARE(asked[0].position, d.MultiLineAnchor);
        QCOMPARE(d.ComboBoxFind->currentText(), QStringLiteral("a\nb"));
        QCOMPARE(d.ComboBoxReplace->currentText(), QStringLiteral("c\nd"));
        // The history sizes after the first accepted entry, used below to show that nothing is
        // added.
        const int finds = d.ComboBoxFind->count(), replaces = d.ComboBoxReplace->count();

        d.CheckBoxMultiLine->click(); // unchecked: nothing asked
        QCOMPARE(asked.size(), 1);
        // From now on the hook answers as if the box were cancelled.
        answer.reset();
        d.CheckBoxMultiLine->click();
        QCOMPARE(asked.size(), 2);
        // After a cancel, neither history gains an entry and the find text keeps its earlier
        // value.
        QCOMPARE(d.ComboBoxFind->count(), finds);
        QCOMPARE(d.ComboBoxReplace->count(), replaces);
        QCOMPARE(d.ComboBoxFind->currentText(), QStringLiteral("a\nb"));

        // Find mode offers no replacement.
        answer = MultiInputResult{"A\nB", "ignored"};
        d.procSetupFind(QString());
        // setChecked() does not count as a click, so the box is unchecked without asking. Whatever
        // state the cancel left, the next click checks it and asks again.
        d.CheckBoxMultiLine->setChecked(false);
        d.CheckBoxMultiLine->click();
        // In find mode the request carries no replace text, and the answer's replace text
        // ("ignored") adds no entry to the replace history.
        QVERIFY(asked.last().replaceText.isEmpty());
        QCOMPARE(d.ComboBoxFind->count(), finds); // "A\nB" is "a\nb" in another case
        QCOMPARE(d.ComboBoxReplace->count(), replaces);
        d.close();
    }

    // Line breaks of a multi-line text match the document's own.
    void multiLineTextsInCrLfDocument()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("m.txt", "x\r\na\r\nb\r\n"));
        QCOMPARE(page.edit->lineBreak(), QStringLiteral("\r\n"));
        TForm4FindReplace* d = dialog(page.form.get());
        // Both texts use a lone LF; the page's line break is CR LF.
        d->FindWord = QStringLiteral("a\nb");
        d->ReplaceWord = QStringLiteral("c\nd\ne");
        page.edit->setCursorPosition(0, 0);
        page.form->menuSearchNextClick();
        // The found text has the page's CR LF where the find text had LF.
        QCOMPARE(page.edit->selectedText(), QStringLiteral("a\r\nb"));
        page.form->procOnReplaceAll();
        // Each LF of the replacement is written as CR LF: three lines take the place of the two
        // matched ones.
        QCOMPARE(page.edit->text(), QStringLiteral("x\r\nc\r\nd\r\ne\r\n"));
    }

    // Regular expressions in a CR LF page: every CR LF is one line end, and the saved file
    // has no CR or LF alone. A long line shown in display rows keeps its place.
    void regExpReplaceAllInCrLfPage_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QByteArray>("saved");
        // "$" matches at the end of each line, including the empty line after the last CR LF, so
        // there are three ';'.
        QTest::newRow("$") << QByteArray("a\r\nb\r\n") << "$"
                           << ";" << QByteArray("a;\r\nb;\r\n;");
        // "(.*)" matches each line's text before CR LF and the empty last line, which gets "<>".
        QTest::newRow("(.*)") << QByteArray("ab\r\ncd\r\n") << "(.*)"
                              << "<$1>" << QByteArray("<ab>\r\n<cd>\r\n<>");
        // In "baac" the empty text before 'b', then "aa", then the empty text at the line end each
        // become '-', and the empty last line gets one more. No second '-' comes from an empty
        // match right after "aa".
        QTest::newRow("a*") << QByteArray("baac\r\n") << "a*"
                            << "-" << QByteArray("-b-c-\r\n-");
        // Trailing space and the empty line go away, leaving a single CR LF, with no lone CR or
        // LF.
        QTest::newRow("\\s+$") << QByteArray("a \r\n\r\nb") << "\\s+$"
                               << "" << QByteArray("a\r\nb");
        const QByteArray longLine(9000, 'x');
        // A 9000-character line is shown in display rows, and "$" must still land after its last
        // 'x', not at a row break.
        QTest::newRow("$ after a line in display rows") << longLine + "\r\nb\r\n"
                                                        << "$"
                                                        << ";" << longLine + ";\r\nb;\r\n;";
    }
    void regExpReplaceAllInCrLfPage()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("crlf.txt", ZUN_DATA(QByteArray, file)));
        QCOMPARE(page.edit->lineBreak(), QStringLiteral("\r\n"));
        // Only the long-line row has more than three editor lines, so the row check applies to
        // that row alone.
        if (page.edit->lines() > 3)
            QVERIFY(page.edit->doc().softBreakRows() > 0);
        TForm4FindReplace* d = dialog(page.form.get());
        d->OptRegExp = true;
        d->FindWord = ZUN_DATA(QString, find);
        d->ReplaceWord = ZUN_DATA(QString, replace);
        // Area 0 is the whole file, as in the "whole file" row of replaceAll.
        d->ReplaceArea = 0;
        page.form->procOnReplaceAll();
        page.form->menuFileSaveClick();
        QCOMPARE(page.inst.read("crlf.txt"), ZUN_DATA(QByteArray, saved));
    }

    // Finding "$" again in a CR LF page walks the line ends, never between CR and LF.
    void regExpFindsLineEndsInCrLfPage()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("crlf.txt", "ab\r\ncd\r\n"));
        TForm4FindReplace* d = dialog(page.form.get());
        d->OptRegExp = true;
        d->FindWord = QStringLiteral("$");
        page.edit->setCursorPosition(0, 0);
        QList<long> stops;
        for (int i = 0; i < 3; ++i) {
            page.form->menuSearchNextClick();
            stops << page.edit->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        }
        // In "ab\r\ncd\r\n", offsets 2 and 6 are right before each CR and 8 is the end. Offsets 3
        // and 7, between CR and LF, are never a stop.
        QCOMPARE(stops, (QList<long>{2, 6, 8}));
        d->FindWord = QStringLiteral("(.*)");
        page.edit->setCursorPosition(0, 0);
        page.form->menuSearchNextClick();
        // The second find selects "cd", not an empty match at the end of the first line.
        page.form->menuSearchNextClick();
        QCOMPARE(page.edit->selectedText(), QStringLiteral("cd"));
    }

    // Replacing one match after another and finding backwards in a CR LF page stop at the
    // same whole lines.
    void regExpReplaceOneAndFindBackInCrLfPage()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("crlf.txt", "ab\r\ncd\r\n"));
        TForm4FindReplace* d = dialog(page.form.get());
        d->OptRegExp = true;
        d->FindWord = QStringLiteral("(.*)");
        d->ReplaceWord = QStringLiteral("<$1>");
        page.edit->setCursorPosition(0, 0);
        page.form->menuSearchNextClick();
        QCOMPARE(page.edit->selectedText(), QStringLiteral("ab"));
        // The "ab" match becomes "<ab>" and the next whole line, "cd", is selected.
        page.form->procOnReplace();
        QCOMPARE(page.edit->selectedText(), QStringLiteral("cd"));
        page.form->procOnReplace();
        QCOMPARE(page.edit->text(), QStringLiteral("<ab>\r\n<cd>\r\n"));
        d->FindWord = QStringLiteral(".+");
        page.edit->setCursorPosition(2, 0);
        page.form->menuSearchPreviewClick();
        QCOMPARE(page.edit->selectedText(), QStringLiteral("<cd>"));
        page.form->menuSearchPreviewClick();
        QCOMPARE(page.edit->selectedText(), QStringLiteral("<ab>"));
    }

    // "Whole project" and "group" exclude each other; dropping the project target
    // clears both.
    void projectGroupChecks()
    {
        TForm4FindReplace d;
        // The last argument enables the project box; the call at the end of this test passes false
        // and disables it.
        d.procSetupFindInFiles("/src", QString(), true);
        QVERIFY(d.CheckGroupFindReplaceProject->isEnabled());
        // Checking the target first lets the two project options below be chosen.
        d.CheckProjectTarget->click();
        d.CheckProjectWhole->click();
        QVERIFY(!d.CheckProjectGroup->isChecked());
        d.CheckProjectGroup->click();
        QVERIFY(!d.CheckProjectWhole->isChecked());
        // procCollectOptions copies the boxes into WholeProject: group chosen, so false.
        d.procCollectOptions();
        QVERIFY(!d.WholeProject);
        d.CheckProjectWhole->click();
        QVERIFY(!d.CheckProjectGroup->isChecked());
        d.procCollectOptions();
        QVERIFY(d.WholeProject);
        d.CheckProjectTarget->click();
        // Unchecking the target clears both options at once.
        QVERIFY(!d.CheckProjectWhole->isChecked() && !d.CheckProjectGroup->isChecked());
        d.procCollectOptions();
        // With neither box checked, collecting leaves WholeProject as the last collect set it.
        QVERIFY(d.WholeProject); // neither checked: the last choice stays
        d.procSetupFindInFiles("/src", QString(), false);
        QVERIFY(!d.CheckGroupFindReplaceProject->isEnabled());
    }

    // The dialog's checks before a run in files, and what it hands the window.
    void inFilesChecks()
    {
        TForm4FindReplace d;
        QList<QPair<bool, bool>> runs;
        connect(&d, &TForm4FindReplace::inFilesRequested, this,
                [&runs](bool project, bool directory) { runs << qMakePair(project, directory); });
        d.procSetupFindInFiles("/src", QStringLiteral("word"), true);
        d.open();
        d.ComboBoxFindReplaceFilter->setEditText(QStringLiteral("a.txt"));
        d.CheckBoxFindReplaceDirectory->setChecked(true);
        // A bare file name with the directory box checked is refused: one message, no run, the
        // dialog stays open and the dialog clears the directory box itself.
        d.ButtonFind->click();
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(lastText(), QStringLiteral("検索グループを選択して下さい。"));
        QVERIFY(runs.isEmpty());
        QVERIFY(d.isVisible());
        QVERIFY(!d.CheckBoxFindReplaceDirectory->isChecked());

        d.ComboBoxFindReplaceFilter->setEditText(QStringLiteral("/home/u/a.txt"));
        // An absolute file path is taken as a single-file filter: the run gets (false, true), and
        // its folder becomes the directory and the front of the directory history.
        d.ButtonFind->click();
        QCOMPARE(runs, (QList<QPair<bool, bool>>{{false, true}}));
        QVERIFY(d.SingleFileFilter);
        QCOMPARE(d.DirectoryText, QStringLiteral("/home/u"));
        QCOMPARE(d.ComboBoxFileDirectory->itemText(0), QStringLiteral("/home/u"));
        QVERIFY(!d.isVisible());

        // Replace in files: the replacement is asked for before the targets.
        m_messages.clear();
        d.procSetupReplaceInFiles("/src", QStringLiteral("word"));
        d.open();
        d.ComboBoxFindReplaceFilter->setEditText(QString());
        d.ComboBoxReplace->setEditText(QString());
        // With the filter and the replacement both empty, only the replacement is reported, so it
        // is checked first.
        d.ButtonReplaceAll->click();
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(lastText(), QStringLiteral("置換単語を入力して下さい。"));
        d.ComboBoxReplace->setEditText(QStringLiteral("new"));
        d.ButtonReplaceAll->click();
        QCOMPARE(lastText(), QStringLiteral("検索フィルターを指定して下さい。"));
        d.ComboBoxFindReplaceFilter->setEditText(QStringLiteral("*.c"));
        // In replace-in-files mode the Find button starts no run, as the unchanged count shows.
        d.ButtonFind->click(); // takes over the options only
        QCOMPARE(runs.size(), 1);
        d.ButtonReplaceAll->click();
        QCOMPARE(runs.size(), 2);
        QCOMPARE(d.DialogMode, int(TForm4FindReplace::ReplaceInFiles));
        // "*.c" is a pattern and not a path to one file, so SingleFileFilter is cleared.
        QVERIFY(!d.SingleFileFilter);
    }

    // The menu command proposes the word at the caret and shows the dialog modally.
    void menuCommandProposesTheWordAtTheCaret()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("w.txt", "hello world\nworld\n"));
        page.edit->setCursorPosition(0, 8);
        TForm4FindReplace* d = dialog(page.form.get());
        QString proposed;
        // The dialog is shown modally, so menuSearchWordClick() does not return while it is open.
        // A zero-delay timer on the dialog runs inside that loop, reads the proposed text and
        // presses Find.
        QTimer::singleShot(0, d, [d, &proposed] {
            proposed = d->ComboBoxFind->currentText();
            d->ButtonFind->click();
        });
        page.form->menuSearchWordClick();
        // The caret at (0, 8) lies inside "world", which is proposed as the find text.
        QCOMPARE(proposed, QStringLiteral("world"));
        // The find starts from the caret and stops at the "world" on the second line.
        QCOMPARE(page.edit->caretLine(), 2); // found the next one (lines count from 1)
        QVERIFY(!d->isVisible());

        QTimer::singleShot(0, d, [d] {
            // Escape in the find box closes the replace dialog without a run, leaving it in the
            // Closed mode with the replace title.
            QTest::keyClick(d->ComboBoxFind, Qt::Key_Escape);
        });
        page.form->menuSearchReplaceClick();
        QCOMPARE(d->DialogMode, int(TForm4FindReplace::Closed));
        QCOMPARE(d->windowTitle(), QStringLiteral("置換"));
    }
};

ZUN_TEST(TestFindReplace)
#include "tst_findreplace.moc"
