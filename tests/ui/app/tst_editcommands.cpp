// Edit menu commands on a real document: each changes the text as its transform says and
// is undone in one step.
#include "app/ui/zunMainForm.h"
#include "editor/ui/zunEditPage.h"
#include "hex/ui/zunEditPageHex.h"
#include "tools/ui/zunInputBox.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zunmessages.h"
#include "zunpages.h"
#include "zuntest.h"

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>

using namespace Zun;

namespace {

// The caret (the first pair -1, the caret at the second) or a selection of a test row.
void place(TZunEdit* edit, const QList<int>& selection)
{
    // The row must hold four numbers, zero-based line and index. For {-1, -1, 2, 1} the caret is
    // put on the third row after its first character, with no selection.
    if (selection[0] < 0)
        edit->setCursorPosition(selection[2], selection[3]);
    else
        edit->setSelection(selection[0], selection[1], selection[2], selection[3]);
}

// The command changes the text as expected, and one undo brings the text back.
void runAndUndo(TZunEdit* edit, QAction* command, const QString& text, const QString& expected)
{
    command->trigger();
    QCOMPARE(edit->text(), expected);
    // When the expected text equals the original, as in "sort needs three rows" or "plain text has
    // no comments", the undo check is skipped.
    if (edit->text() != text) {
        edit->undo();
        QCOMPARE(edit->text(), text);
    }
}

} // namespace

// m_boxes lives as long as the test object and answers the message boxes that commands raise; init
// empties it before each test function.
class TestEditCommands : public QObject {
    Q_OBJECT
    ZunTest::MessageBoxes m_boxes{ZunTest::firstOffered({QMessageBox::Ok}, QMessageBox::No)};

private slots:
    void init() { m_boxes.clear(); }
    // Hooks capture locals such as asked or typed, so the hook is reset before those go out of
    // scope.
    void cleanup() { setInputHook({}); }

    // Columns: the command, the text, the selection (first line, index, last line, index;
    // -1: none), and the text afterwards.
    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QString>("expected");
        // Index 8 stops just before the x, which stays lowercase although it is on the same row.
        QTest::newRow("upper") << "menuEditConvertToUpper" << "abc абв x\n" << QList<int>{0, 0, 0, 8}
                               << "ABC АБВ x\n";
        // Only the first three letters are selected, so DEF... keeps its case.
        QTest::newRow("lower") << "menuEditConvertToLower" << "ABCDEFGHI\n" << QList<int>{0, 0, 0, 3}
                               << "abcDEFGHI\n";
        // The two half-width characters ｶﾞ become the single full-width ガ, and the plain space
        // becomes a full-width one.
        QTest::newRow("full width") << "menuEditConvertToZen" << "ab ｶﾞ\n" << QList<int>{0, 0, 0, 5}
                                    << "ａｂ　ガ\n";
        // The reverse of the row above: ガ splits into ｶﾞ and the long vowel mark becomes '-'.
        QTest::newRow("half width") << "menuEditConvertToHan" << "ＡＢガー\n" << QList<int>{0, 0, 0, 4}
                                    << "ABｶﾞ-\n";
        // Only kana are converted; the Latin a is left as it is.
        QTest::newRow("katakana") << "menuEditConvertToKata" << "aあいう\n" << QList<int>{0, 0, 0, 4}
                                  << "aアイウ\n";
        QTest::newRow("hiragana") << "menuEditConvertToHira" << "カナ\n" << QList<int>{0, 0, 0, 2}
                                  << "かな\n";
        // Sorting moves the selected rows and adds or takes away no line break.
        QTest::newRow("sort ascending, down to column 1 of the next row")
            << "menuEditSortAscend" << "pear\nApple\n\nfig\nend" << QList<int>{0, 0, 4, 0}
            << "\nApple\nfig\npear\nend";
        // The selection ends at column 0 of the empty row after the last break, so exactly the
        // three rows b, a and c are sorted.
        QTest::newRow("sort descending") << "menuEditSortDescend" << "b\na\nc\n"
                                         << QList<int>{0, 0, 3, 0} << "c\nb\na\n";
        // A selection that ends at the end of row 3 (zero-based) takes that row in; rows x and y
        // stay in place.
        QTest::newRow("sort rows 2 to 4 up to the end of row 4")
            << "menuEditSortAscend" << "x\nbanana\nApple\ncherry\ny" << QList<int>{1, 0, 3, 6}
            << "x\nApple\nbanana\ncherry\ny";
        // The last sorted row has no break, and after sorting the text still ends without one.
        QTest::newRow("sort the last rows, no final line break")
            << "menuEditSortAscend" << "x\nbanana\nApple\ncherry" << QList<int>{1, 0, 3, 6}
            << "x\nApple\nbanana\ncherry";
        // Each row keeps its CR LF pair when it moves.
        QTest::newRow("sort CR LF rows up to the end of a row")
            << "menuEditSortDescend" << "x\r\nb\r\na\r\nc\r\ny\r\n" << QList<int>{1, 0, 3, 1}
            << "x\r\nc\r\nb\r\na\r\ny\r\n";
        // Starting at the end of row 0 does not take in x; only rows 1 to 3 are sorted.
        QTest::newRow("sort from the end of a row") << "menuEditSortDescend" << "x\nb\na\nc\ny"
                                                    << QList<int>{0, 1, 3, 1} << "x\nc\nb\na\ny";
        // A selection over only two rows leaves the text unchanged.
        QTest::newRow("sort needs three rows") << "menuEditSortAscend" << "b\na\n"
                                               << QList<int>{0, 0, 1, 1} << "b\na\n";
        // The caret is at 0,1, so the entry "(c)" from the [sentence] section is inserted after
        // the x.
        QTest::newRow("user text") << "menuEditInsText00" << "x\n" << QList<int>{0, 1, 0, 1}
                                   << "x(c)\n";
        // The default settings indent with tabs.
        QTest::newRow("indent") << "menuEditInsIndent" << "a\nb\n" << QList<int>{0, 0, 1, 1}
                                << "\ta\n\tb\n";
    }
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(QList<int>, selection);
        ZunTest::OpenedPage page;
        // Entry 0 written here is the text that the "user text" row expects to be inserted.
        page.inst.write("cfg/zunforo.zus", "[sentence]\r\n0=(c);\r\n");
        QVERIFY(page.open("a.txt", text.toUtf8()));
        auto& form = page.form;
        TZunEdit* edit = page.edit;
        place(edit, selection);
        runAndUndo(edit, form->menuAction(command), text, ZUN_DATA(QString, expected));
    }

    // Columns: the command, the text, the selection (-1: none, the caret at the second
    // pair), the string typed, and the text afterwards.
    void insertions_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QString>("expected");
        const QString five = "r1\nr2\nr3\nr4\nr5\n";
        // Ending at column 0 of row 5 leaves that row out, so rows 2 to 4 get the prefix.
        QTest::newRow("starts: down from row 2 to row 5 column 1 changes rows 2 to 4")
            << "menuEditInsStringToFirst" << five << QList<int>{1, 0, 4, 0}
            << "r1\n> r2\n> r3\n> r4\nr5\n";
        QTest::newRow("starts: a row only partly selected counts")
            << "menuEditInsStringToFirst" << five << QList<int>{1, 1, 2, 1} << "r1\n> r2\n> r3\nr4\nr5\n";
        QTest::newRow("starts: the caret row") << "menuEditInsStringToFirst" << five
                                               << QList<int>{-1, -1, 2, 1} << "r1\nr2\n> r3\nr4\nr5\n";
        // "b  " loses its two trailing blanks before "> " is appended, so the row becomes "b> ".
        QTest::newRow("ends: trailing blanks of the last row go")
            << "menuEditInsStringToEnd" << "a\nb  \nc\n" << QList<int>{0, 0, 1, 2} << "a> \nb> \nc\n";
        // The string goes in at the selection start (0,1) and at the start of each row that
        // follows a break inside the selection.
        QTest::newRow("middle: after every break of the selection")
            << "menuEditInsStringToPos" << "abc\ndef\n" << QList<int>{0, 1, 1, 1} << "a> bc\n> def\n";
        QTest::newRow("middle: at the caret") << "menuEditInsStringToPos" << "abc\n"
                                              << QList<int>{-1, -1, 0, 2} << "ab> c\n";
    }
    void insertions()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(QList<int>, selection);
        ZunTest::OpenedPage page;
        QVERIFY(page.open("a.txt", text.toUtf8()));
        auto& form = page.form;
        TZunEdit* edit = page.edit;
        place(edit, selection);
        QStringList asked;
        // Every prompt gets "> ", and its caption is recorded so the test can check that exactly
        // one prompt was shown.
        setInputHook([&asked](const InputRequest& r) -> std::optional<QString> {
            asked << r.caption;
            return QStringLiteral("> ");
        });
        form->menuAction(command)->trigger();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(edit->text(), ZUN_DATA(QString, expected));
        edit->undo();
        QCOMPARE(edit->text(), text);
        // Cancel changes nothing.
        setInputHook([](const InputRequest&) -> std::optional<QString> { return std::nullopt; });
        form->menuAction(command)->trigger();
        QCOMPARE(edit->text(), text);
    }

    // A column selection over rows of different length and a tab: the string goes in at
    // the selection's start in every row.
    void insertionInAColumn()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("c.txt", "abcd\na\n\tbcd\n"));
        TZunEdit* edit = page.edit;
        using Sci = QsciScintillaBase;
        // The anchor and caret are turned into document positions and sent as Scintilla's own
        // rectangular-selection messages, which give a column selection over rows 0 to 2.
        const long anchor = edit->positionFromLineIndex(0, 1);
        const long caret = edit->positionFromLineIndex(2, 1);
        edit->SendScintilla(Sci::SCI_SETRECTANGULARSELECTIONANCHOR, anchor);
        edit->SendScintilla(Sci::SCI_SETRECTANGULARSELECTIONCARET, caret);
        setInputHook([](const InputRequest&) -> std::optional<QString> { return QString("|"); });
        page.form->menuAction("menuEditInsStringToPos")->trigger();
        // Row 1 is only one character long, so the string ends up after its a; in row 2 it lands
        // after the tab.
        QCOMPARE(edit->text(), QStringLiteral("a|bcd\na|\n\t|bcd\n"));
        edit->undo();
        QCOMPARE(edit->text(), QStringLiteral("abcd\na\n\tbcd\n"));
    }

    void lineNumberJump_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("line"); // 0: refused with the message
        QTest::newRow("a line") << "3" << 3;
        QTest::newRow("the last line") << "4" << 4;
        // "1\n2\n3\n" has four rows, the last one empty, so 4 is accepted and 5 is refused.
        QTest::newRow("beyond the end") << "5" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("hex suffix") << "3h" << 3;
        QTest::newRow("hex prefix") << "0x2" << 2;
        // abc read as hex is far beyond four rows, so it is refused like an out-of-range decimal.
        QTest::newRow("hex letters beyond the end") << "abc" << 0;
        QTest::newRow("not a number") << "xyz" << 0;
        QTest::newRow("overflow") << "99999999999999999999999" << 0;
    }
    void lineNumberJump()
    {
        QFETCH(QString, typed);
        QFETCH(int, line);
        ZunTest::OpenedPage page;
        QVERIFY(page.open("a.txt", "1\n2\n3\n"));
        auto& form = page.form;
        // Only the line-jump prompt gets the typed text; any other prompt is cancelled.
        setInputHook([typed](const InputRequest& r) -> std::optional<QString> {
            return r.caption == QStringLiteral("行番号ジャンプ") ? std::optional(typed)
                                                              : std::nullopt;
        });
        // Each box is logged as "caption : text". A refused jump therefore gives one entry that
        // carries the typed string and the message.
        ZunTest::MessageBoxes boxes(ZunTest::MessageBoxes::Log::CaptionAndText);
        const QStringList& messages = boxes.log;
        form->menuAction("menuSearchJumpLineNumber")->trigger();
        if (line == 0) {
            QCOMPARE(messages, QStringList{"行番号ジャンプ : " + typed + "|行番号は不正です。"});
            // caretLine is 1-based, so 1 means the caret stayed on the first row.
            QCOMPARE(ZunTest::focusedEdit(form)->caretLine(), 1);
        } else {
            QVERIFY(messages.isEmpty());
            QCOMPARE(ZunTest::focusedEdit(form)->caretLine(), line);
        }
    }

    void wordAndLineCommands()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("w.txt", "これはテストです\nlast line"));
        auto& form = page.form;
        TZunEdit* edit = page.edit;
        edit->setCursorPosition(0, 4);
        // Caret index 4 is inside テスト. The plain word stops where the hiragana around it begins,
        // while the extended word takes in the whole row.
        form->menuAction("menuEditSelWord")->trigger();
        QCOMPARE(edit->selectedText(), QStringLiteral("テスト"));
        edit->setCursorPosition(0, 4);
        form->menuAction("menuEditSelWordEx")->trigger();
        QCOMPARE(edit->selectedText(), QStringLiteral("これはテストです"));
        edit->setCursorPosition(1, 2);
        // The word at the caret is copied to the clipboard; "last" ends at the blank.
        form->menuAction("menuEditSelWordCopy")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("last"));
        // The caret line with its break; the last row gets the document's break (LF here).
        edit->setCursorPosition(0, 1);
        // CommandDispatcher returns true when it handled the command.
        QVERIFY(edit->CommandDispatcher(TZunEdit::cmCopyLine));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("これはテストです\n"));
        edit->setCursorPosition(1, 1);
        QVERIFY(edit->CommandDispatcher(TZunEdit::cmCopyLine));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("last line\n"));
        QVERIFY(edit->CommandDispatcher(TZunEdit::cmSelectLineCopy));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("last line"));
    }

    // Columns: the file, its text, the selection or caret (-1 first: caret), the command,
    // and the text afterwards.
    void comments_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        const QString set = "menuEditConvertStrToLineComment";
        const QString del = "menuEditConvertStrToDelLineComment";
        const QString block = "menuEditConvertStrToBlockComment";
        const QString unblock = "menuEditConvertStrToDelBlockComment";
        // The selection starts inside row 0 and ends at column 0 of row 2. Rows 0 and 1 get the
        // mark at their start, and row 2 is left out.
        QTest::newRow("C rows, down to column 1 of the next") << "a.c" << "int a;\nint b;\nx;\n"
            << QList<int>{0, 2, 2, 0} << set << "//int a;\n//int b;\nx;\n";
        // With only a caret, the mark goes in at the caret and not at the start of the row.
        QTest::newRow("one row: at the caret") << "a.c" << "int a;\n" << QList<int>{-1, -1, 0, 4}
                                               << set << "int //a;\n";
        QTest::newRow("Visual Basic") << "m.vb" << "Dim a\n" << QList<int>{-1, -1, 0, 0} << set
                                      << "'Dim a\n";
        QTest::newRow("SQL sets #") << "q.sql" << "select 1\n" << QList<int>{-1, -1, 0, 0} << set
                                    << "#select 1\n";
        QTest::newRow("plain text has no comments") << "t.txt" << "x\n" << QList<int>{-1, -1, 0, 0}
                                                    << set << "x\n";
        // Only the marker goes. In "  // b" the indent and the blank after the marker stay, which
        // leaves three blanks.
        QTest::newRow("remove from rows, indented too")
            << "a.c" << "//int a;\n  // b\nc;\n" << QList<int>{0, 0, 2, 0} << del
            << "int a;\n   b\nc;\n";
        QTest::newRow("a comment after code stays") << "a.c" << "int c; // keep\n"
                                                    << QList<int>{-1, -1, 0, 0} << del
                                                    << "int c; // keep\n";
        QTest::newRow("rows: only comments that start their row go")
            << "a.c" << "int c; // keep\n// x\n  //y\n" << QList<int>{0, 0, 3, 0} << del
            << "int c; // keep\n x\n  y\n";
        QTest::newRow("Visual Basic rows: a comment after code stays")
            << "m.vb" << "Dim c ' keep\n' note\n" << QList<int>{0, 0, 1, 6} << del
            << "Dim c ' keep\n note\n";
        QTest::newRow("a // inside a string stays") << "a.c" << "s = \"//x\";\n"
                                                    << QList<int>{-1, -1, 0, 0} << del
                                                    << "s = \"//x\";\n";
        QTest::newRow("block around the word at the caret")
            << "a.c" << "int abc;\n" << QList<int>{-1, -1, 0, 5} << block << "int /* abc */;\n";
        QTest::newRow("block around the selection, HTML") << "i.html" << "<b>x</b>\n"
                                                          << QList<int>{0, 0, 0, 8} << block
                                                          << "<!-- <b>x</b> -->\n";
        // Index 8 is inside the comment; both markers and their inner blanks are removed.
        QTest::newRow("remove the block the caret is in")
            << "a.c" << "int /* abc */;\n" << QList<int>{-1, -1, 0, 8} << unblock << "int abc;\n";
        // The caret in int is outside the comment, so nothing changes.
        QTest::newRow("no block outside a comment") << "a.c" << "int abc; /* x */\n"
                                                    << QList<int>{-1, -1, 0, 2} << unblock
                                                    << "int abc; /* x */\n";
    }
    void comments()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QList<int>, selection);
        ZunTest::OpenedPage page;
        QVERIFY(page.open(file, text.toUtf8()));
        auto& form = page.form;
        TZunEdit* edit = page.edit;
        place(edit, selection);
        runAndUndo(edit, form->menuAction(ZUN_DATA(QString, command)), text,
                   ZUN_DATA(QString, expected));
    }

    void moveLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caretLine"); // 1-based afterwards
        QTest::newRow("up") << "a\nb\nc\n" << 1 << true << "b\na\nc\n" << 1;
        QTest::newRow("down") << "a\nb\nc\n" << 0 << false << "b\na\nc\n" << 2;
        // The first row cannot go up; the text stays the same and the caret stays on row 1.
        QTest::newRow("first row up") << "a\nb\n" << 0 << true << "a\nb\n" << 1;
        QTest::newRow("last row down") << "a\nb\n" << 1 << false << "a\nb\n" << 2;
        // Only the row contents swap; the one break stays between them, and the text still ends
        // without a break.
        QTest::newRow("down onto a last row without a break") << "a\nb" << 0 << false << "b\na" << 2;
    }
    void moveLines()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(bool, up);
        ZunTest::OpenedPage page;
        QVERIFY(page.open("m.txt", text.toUtf8()));
        auto& form = page.form;
        TZunEdit* edit = page.edit;
        edit->setCursorPosition(line, 0);
        form->menuAction(up ? "menuEditSortOneUp" : "menuEditSortOneDown")->trigger();
        QCOMPARE(edit->text(), ZUN_DATA(QString, expected));
        QCOMPARE(edit->caretLine(), ZUN_DATA(int, caretLine));
        if (edit->text() != text) {
            // The moved row also ends up on the clipboard; trimmed drops its break before it is
            // compared with the original row.
            QCOMPARE(QApplication::clipboard()->text().trimmed(), text.split(u'\n')[line]);
            edit->undo();
            QCOMPARE(edit->text(), text);
        }
    }

    // Every command of the Edit menu does something on a text page: none answers that it
    // is not built yet.
    void everyEditCommandIsBuilt()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("e.c", "int a;\nint b;\nint c;\n"));
        auto& form = page.form;
        TZunEdit* edit = page.edit;
        // Every prompt is answered with "x", so a command that asks for input does not block the
        // loop.
        setInputHook([](const InputRequest&) -> std::optional<QString> { return QString("x"); });
        for (const CommandDef& d : Zun::commands(MenuCategory::Edit)) {
            QAction* a = form->menuAction(QString::fromUtf8(d.name));
            // Names with no action and entries that open a submenu are skipped.
            if (!a || a->menu())
                continue;
            // An earlier command may have moved the focus, so it is given back to the edit and
            // waited for before each trigger.
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
            edit->setSelection(0, 0, 2, 3);
            // Status panel 6 is cleared, so only the current command's message is checked.
            form->procSetStatusBarString(6, QString());
            a->trigger();
            QVERIFY2(!form->procGetStatusBarString(6).contains(QStringLiteral("まだ使えません")),
                     d.name);
        }
    }

    void addressJump_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("address"); // -1: refused
        QTest::newRow("inside") << "15" << qint64(15);
        // The 16-byte file has valid addresses 0 to 16; 0x10 reaches the same end address, and 17
        // is refused.
        QTest::newRow("the end") << "16" << qint64(16);
        QTest::newRow("one past the end") << "17" << qint64(-1);
        QTest::newRow("hex prefix") << "0x10" << qint64(16);
        QTest::newRow("not a number") << "xyz" << qint64(-1);
        QTest::newRow("overflow") << "99999999999999999999" << qint64(-1);
    }
    void addressJump()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, address);
        ZunTest::Installation inst;
        inst.write("b.bin", QByteArray(16, 'x'));
        auto form = inst.start();
        QVERIFY(form->procOpenBinaryFile(inst.path("b.bin")));
        setInputHook([typed](const InputRequest& r) -> std::optional<QString> {
            return r.caption == QStringLiteral("アドレスジャンプ") ? std::optional(typed)
                                                                : std::nullopt;
        });
        ZunTest::MessageBoxes boxes(ZunTest::MessageBoxes::Log::CaptionAndText);
        const QStringList& messages = boxes.log;
        form->procRefresh();
        // The caret address is taken before the jump so that a refused jump can be shown to leave
        // it alone.
        const qint64 before = ZunTest::hexView(form)->caretAddress();
        form->procZunAddrInputQuery();
        form->procRefresh();
        if (address < 0) {
            QCOMPARE(messages, QStringList{"アドレスジャンプ : " + typed + "|アドレスは不正です。"});
            QCOMPARE(ZunTest::hexView(form)->caretAddress(), before);
        } else {
            QVERIFY(messages.isEmpty());
            // An accepted jump is checked through the start of the selection in the hex view.
            QCOMPARE(ZunTest::hexView(form)->selectionStart(), address);
        }
    }

    // The whole text converted, then saved at once.
    void tabsAndSpacesAreSavedAtOnce()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("t.c", "\tint x;\n\t\ty;\n"));
        auto& form = page.form;
        // Each tab becomes two spaces, and the file on disk already holds the result when it is
        // read straight afterwards.
        form->menuAction("menuEditConvertTabToSpace2")->trigger();
        QCOMPARE(page.inst.read("t.c"), QByteArray("  int x;\n    y;\n"));
        // Runs of four spaces become a tab: "    y;" turns into "\ty;", while the two leading
        // spaces of the first row stay.
        form->menuAction("menuEditConvertSpace4ToTab")->trigger();
        QCOMPARE(page.inst.read("t.c"), QByteArray("  int x;\n\ty;\n"));
        // Undo reverts only the last conversion in the editor; the saved file is not checked
        // again.
        ZunTest::focusedEdit(form)->undo();
        QCOMPARE(ZunTest::focusedEdit(form)->text(), QStringLiteral("  int x;\n    y;\n"));
    }

    void dateAndDuplicateLine()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("d.txt", "one\ntwo\n"));
        auto& form = page.form;
        TZunEdit* edit = page.edit;
        edit->setCursorPosition(1, 1);
        // The caret row is duplicated below itself and the caret moves onto the copy, which is row
        // 3 in 1-based numbering.
        form->menuAction("menuEditDuplicateLine")->trigger();
        QCOMPARE(edit->text(), QStringLiteral("one\ntwo\ntwo\n"));
        QCOMPARE(edit->caretLine(), 3);
        edit->undo();
        QCOMPARE(edit->text(), QStringLiteral("one\ntwo\n"));
        edit->setCursorPosition(0, 0);
        form->menuAction("menuEditInsDate")->trigger();
        // The default settings add the English weekday.
        QVERIFY2(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\((Sun|Mon|Tue|Wed|Thu|Fri|Sat)\\)one\n")
                     .match(edit->text())
                     .hasMatch(),
                 qPrintable(edit->text()));
    }
};

ZUN_TEST(TestEditCommands)
#include "tst_editcommands.moc"
