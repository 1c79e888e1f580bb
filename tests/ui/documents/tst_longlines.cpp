#include "app/ui/zunMainForm.h"
#include "documents/core/softbreaks.h"
#include "editor/ui/zunDocumentIo.h"
#include "editor/ui/zunEditPage.h"
#include "zuninstall.h"
#include "zunpages.h"
#include "zuntest.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Zun;

namespace {

using Sci = QsciScintillaBase;

QByteArray repeated(const QByteArray& piece, qsizetype bytes)
{
    QByteArray out;
    while (out.size() < bytes)
        out += piece;
    return out;
}

// count lines of `bytes` bytes each ("a1a1…", "a2a2…"), every one ended by lineBreak.
QByteArray longLines(int count, qsizetype bytes, const QByteArray& lineBreak = "\n")
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += repeated("w" + QByteArray::number(i) + " ", bytes) + lineBreak;
    return out;
}

struct Loaded {
    QTemporaryDir dir;
    QString path;
    TZunEdit edit;
    bool ok = false;
    Loaded(const QByteArray& bytes, const QString& locale = QStringLiteral("C.UTF-8"),
           const QString& name = QStringLiteral("f.txt"))
    {
        path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return;
        f.close();
        ok = procLoadFile(&edit, path, locale).ok;
    }
    QByteArray saved()
    {
        if (procSaveFile(&edit, path, nullptr) != SaveOutcome::Saved)
            return "(not saved)";
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    // Position in the editor of the end of the file's first line.
    long firstLineEnd()
    {
        const QByteArray text = documentText(&edit);
        qsizetype end = 0;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        return long(edit.doc().softBreakRows() > 0 ? viewPositionOf(editorText(&edit), end) : end);
    }
    void caretTo(long pos) { edit.SendScintilla(Sci::SCI_GOTOPOS, pos); }
    // The start of the second display row of the first line.
    long secondRowStart() { return long(edit.SendScintilla(Sci::SCI_POSITIONFROMLINE, 1L)); }
    long row()
    {
        return long(edit.SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                       edit.SendScintilla(Sci::SCI_GETCURRENTPOS)));
    }
    // The editor's row where the file's 1-based line starts, found in its text.
    long rowOfFileLine(int line)
    {
        const QByteArray text = editorText(&edit);
        qsizetype at = 0;
        for (int l = 1; l < line; ++l)
            at = text.indexOf('\n', at) + 1;
        return long(edit.SendScintilla(Sci::SCI_LINEFROMPOSITION, long(at)));
    }
    QString statusAfter(const std::function<void()>& action)
    {
        QSignalSpy spy(&edit, &TZunEdit::statusTextChanged);
        action();
        edit.procUpdateStatusLine();
        for (qsizetype i = spy.size() - 1; i >= 0; --i)
            if (spy.at(i).at(0).toInt() == int(Zun::StatusPanel::Caret))
                return spy.at(i).at(1).toString();
        return QString();
    }
};

} // namespace

class TestLongLines : public QObject {
    Q_OBJECT

private slots:
    // Typing at the end of a long line and saving writes the file's bytes plus the keys,
    // whether or not the line was shown in rows.
    void typeAtLineEndAndSave_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("rows");
        const QString utf8 = QStringLiteral("C.UTF-8");
        QTest::newRow("line at the limit") << repeated("a", 8192) + "\nz\n" << utf8 << false;
        QTest::newRow("line one byte over") << repeated("a", 8193) + "\nz\n" << utf8 << true;
        QTest::newRow("kana across the cuts") << repeated("あ", 9000) + "\n" << utf8 << true;
        QTest::newRow("emoji across the cuts") << repeated("😀", 9000) + "\n" << utf8 << true;
        QTest::newRow("CR LF file") << repeated("x", 20000) + "\r\nend\r\n" << utf8 << true;
        QTest::newRow("1 MB line, no final break") << repeated("var a=1;", 1 << 20) << utf8 << true;
        QTest::newRow("Shift_JIS, one long line") << repeated("\x93\xFA\x96\x7B", 12000) + "\n"
                                                  << QStringLiteral("ja_JP.UTF-8") << true;
        QTest::newRow("CR line ends") << repeated("b", 9000) + "\rc\r" << utf8 << true;
        QTest::newRow("CR file without a final break")
            << "a\r" + repeated("b, ", 9000) << utf8 << true;
    }
    void typeAtLineEndAndSave()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, locale);
        QFETCH(bool, rows);
        Loaded l(bytes, locale);
        QVERIFY(l.ok);
        QCOMPARE(l.edit.doc().softBreakRows() > 0, rows);
        QVERIFY(!l.edit.isModified());
        // Unchanged, the save gives back the same bytes.
        QCOMPARE(l.saved(), bytes);
        const long end = l.firstLineEnd();
        l.caretTo(end);
        QTest::keyClicks(&l.edit, QStringLiteral("XYZ"));
        QVERIFY(l.edit.isModified());
        qsizetype at = 0;
        while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n')
            ++at;
        QByteArray expected = bytes;
        QCOMPARE(l.saved(), expected.insert(at, "XYZ"));
    }

    // Edits at a row's edge: the file gets what the user sees.
    void editsAtARowEdge_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("key");
        QTest::addColumn<QByteArray>("expected"); // "|" stands for the start of row 2
        const QByteArray words = repeated("word ", 10000);
        QTest::newRow("Enter at a row's start, LF file")
            << words + "\n"
            << int(Qt::Key_Return) << QByteArray("|\n");
        QTest::newRow("Enter at a row's start, CR LF file")
            << words + "\r\n"
            << int(Qt::Key_Return) << QByteArray("|\r\n");
        QTest::newRow("Backspace at a row's start takes the break only")
            << words + "\n"
            << int(Qt::Key_Backspace) << QByteArray("|");
        QTest::newRow("Enter at a row's start, CR file")
            << words + "\r" << int(Qt::Key_Return) << QByteArray("|\r");
        QTest::newRow("Delete at a row's start takes the character")
            << words + "\n"
            << int(Qt::Key_Delete) << QByteArray("|-");
    }
    void editsAtARowEdge()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, key);
        QFETCH(QByteArray, expected);
        Loaded l(bytes);
        QVERIFY(l.ok);
        QVERIFY(l.edit.doc().softBreakRows() > 0);
        const long row2 = l.secondRowStart();
        const qsizetype at = documentPositionOf(editorText(&l.edit), row2);
        l.caretTo(row2);
        QTest::keyClick(&l.edit, Qt::Key(key));
        // Leaving the row lets the trailing-space trim run on the rows it would touch.
        l.edit.SendScintilla(Sci::SCI_DOCUMENTEND);
        QByteArray want = bytes;
        const QByteArray lineBreak = bytes.endsWith("\r\n") ? "\r\n"
                                     : bytes.endsWith("\r") ? "\r"
                                                            : "\n";
        if (expected == "|" + lineBreak)
            want.insert(at, lineBreak);
        else if (expected == "|-")
            want.remove(at, 1);
        QCOMPARE(l.saved(), want);
    }

    // Copies carry the file's text; a new line ending rewrites the file without a break.
    void copyAndLineEndingChange()
    {
        const QByteArray bytes = repeated("0123456789", 10000) + "\n";
        Loaded l(bytes);
        QVERIFY(l.ok);
        QVERIFY(l.edit.doc().softBreakRows() > 0);
        l.edit.SendScintilla(Sci::SCI_SETSEL, 0L, l.firstLineEnd());
        l.edit.copy();
        QCOMPARE(QApplication::clipboard()->text().toUtf8(), bytes.chopped(1));
        QCOMPARE(procChangeLineEnding(&l.edit, QStringLiteral("CRLF"), nullptr),
                 SaveOutcome::Saved);
        QFile f(l.path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes.chopped(1) + "\r\n");
        QVERIFY(l.edit.doc().softBreakRows() > 0);
        QCOMPARE(l.saved(), bytes.chopped(1) + "\r\n");
    }

    // A paste of a long line is shown in rows as a loaded one is, unless the text has a CR
    // of its own; either way the file gets the pasted text, and one undo takes it out.
    void pasteOfALongLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("rows");
        QTest::newRow("LF text") << QByteArray("ab\n") << true;
        QTest::newRow("CR LF text") << QByteArray("ab\r\ncd\r\n") << true;
        QTest::newRow("CR line ends") << QByteArray("a\rb\r") << false;
    }
    void pasteOfALongLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, rows);
        Loaded l(before);
        QVERIFY(l.ok);
        QCOMPARE(l.edit.doc().softBreakRows(), qsizetype(0));
        const QByteArray pasted = repeated("\"k\":[1,2],", 200000);
        QApplication::clipboard()->setText(QString::fromUtf8(pasted));
        l.caretTo(1);
        QTest::keyClick(&l.edit, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(l.edit.doc().softBreakRows() > 0, rows);
        QCOMPARE(l.edit.lines() > 50, rows);
        QByteArray expected = before;
        expected.insert(1, pasted);
        QCOMPARE(l.saved(), expected);
        l.edit.undo();
        QCOMPARE(documentText(&l.edit), before);
    }

    // Where the user reads or gives a line number, the file's lines count, not the rows:
    // the caret's place in the status bar, the line jump and the caret's line.
    void statusAndJumpCountFileLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("status");
        QTest::newRow("100 lines of 1 MB, the last one")
            << longLines(100, 1 << 20) << 100 << 1 << "Line:100 - Col:1 Total:101";
        QTest::newRow("a column in a later row of its line")
            << longLines(3, 30000) << 2 << 10001 << "Line:2 - Col:10001 Total:4";
        QTest::newRow("CR LF lines")
            << longLines(4, 20000, "\r\n") << 3 << 5 << "Line:3 - Col:5 Total:5";
        QTest::newRow("short lines after long ones")
            << longLines(2, 20000) + "a\nbb\ncc" << 4 << 2 << "Line:4 - Col:2 Total:5";
        QTest::newRow("a column past the line's end stays in the line")
            << longLines(3, 20000) << 1 << 999999 << "Line:1 - Col:20002 Total:4";
        // Rows before the caret's hold characters of three bytes: columns count characters.
        QTest::newRow("a later row of a Japanese line")
            << "a\n" + repeated("日本語 ", 30000) + "\n" << 2 << 7001 << "Line:2 - Col:7001 Total:3";
    }
    void statusAndJumpCountFileLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, status);
        Loaded l(bytes);
        QVERIFY(l.ok);
        QVERIFY(l.edit.doc().softBreakRows() > 0);
        const QString shown = l.statusAfter([&] { l.edit.setCaretAndTop(line, column, line); });
        QCOMPARE(shown, status);
        QCOMPARE(l.edit.caretLine(), line);
        QCOMPARE(l.edit.fileLineCount(), int(bytes.count('\n')) + 1);
        if (column == 1)
            QCOMPARE(l.row(), l.rowOfFileLine(line));
    }

    // The number margin numbers the file's lines on their first rows; the other rows of a
    // line stay blank. Lines typed in renumber the rows below.
    void marginNumbersFileLines()
    {
        Loaded l(longLines(3, 12000) + "x\ny\n");
        QVERIFY(l.ok);
        l.edit.resize(600, 400);
        l.edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l.edit));
        auto margin = [&](long row) {
            char buffer[64] = {};
            l.edit.SendScintilla(Sci::SCI_MARGINGETTEXT, row, buffer);
            return QByteArray(buffer);
        };
        auto numbers = [&] {
            QApplication::processEvents();
            QByteArrayList out;
            for (long row = 0; row < l.edit.lines(); ++row)
                if (!margin(row).isEmpty())
                    out << QByteArray::number(row) + ":" + margin(row);
            return out.join(' ');
        };
        const long two = l.rowOfFileLine(2), three = l.rowOfFileLine(3), four = l.rowOfFileLine(4);
        QVERIFY(two > 1);
        // Only the rows in view get their numbers: the test looks at each stretch in turn.
        QVERIFY(numbers().startsWith("0:1 "));
        l.edit.setCaretAndTop(3, 1, 3);
        QVERIFY(numbers().contains(QByteArray::number(three) + ":3 " + QByteArray::number(four) +
                                   ":4"));
        QVERIFY(!numbers().contains(QByteArray::number(three + 1) + ":"));
        // A line break typed at the start of line 3 makes it line 4.
        QTest::keyClick(&l.edit, Qt::Key_Return);
        QVERIFY(numbers().contains(QByteArray::number(three + 1) + ":4 " +
                                   QByteArray::number(four + 1) + ":5"));
    }

    // Bookmarks and the changed-line jump take and give the file's lines; the project's
    // bookmark file holds them.
    void bookmarksAndChangedLinesUseFileLines()
    {
        Loaded l(longLines(5, 20000));
        QVERIFY(l.ok);
        const QString markFile = l.dir.filePath(QStringLiteral("p.zbk"));
        {
            QFile f(markFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\r\n\r\n\r\n");
        }
        l.edit.doc().linkToProject(1, markFile);
        l.edit.setBookmark(2, 1, 4);
        QCOMPARE(l.edit.bookmarkLine(2), 4);
        QCOMPARE(long(l.edit.SendScintilla(Sci::SCI_MARKERNEXT, 0L, long(1 << 2))),
                 l.rowOfFileLine(4));
        QCOMPARE(l.edit.procSaveBookmarks().status, BookmarkFileStatus::Done);
        QCOMPARE(l.edit.BookmarkText, QStringLiteral("4,2,"));
        l.edit.clearBookmark(2);
        QVERIFY(l.edit.procRestoreBookmarks(1, markFile));
        QVERIFY(l.edit.gotoBookmark(2));
        QCOMPARE(l.row(), l.rowOfFileLine(4));

        // Changes in two rows of line 2 and one of line 4: from line 1 the jump stops at
        // line 2 once, then goes on to line 4, then round to line 2.
        for (const long row :
             {l.rowOfFileLine(2) + 1, l.rowOfFileLine(2) + 3, l.rowOfFileLine(4) + 2}) {
            l.caretTo(long(l.edit.SendScintilla(Sci::SCI_POSITIONFROMLINE, row)));
            QTest::keyClicks(&l.edit, QStringLiteral("Z"));
        }
        l.edit.setCaretAndTop(1, 1, 1);
        QList<int> stops;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(l.edit.jumpToNextChangedLine());
            stops << l.edit.caretLine();
        }
        QCOMPARE(stops, (QList<int>{2, 4, 2}));
    }

    // Line commands move and copy a line shown in rows as one line, and never put a line
    // between the rows of another.
    void lineCommandsTakeWholeLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("line");
        QTest::addColumn<QList<int>>("order"); // the file's lines afterwards, by old number
        QTest::addColumn<int>("caretLine");
        const QByteArray three = longLines(3, 20000);
        QTest::newRow("move up") << three << "up" << 2 << QList<int>{2, 1, 3} << 1;
        QTest::newRow("move down") << three << "down" << 2 << QList<int>{1, 3, 2} << 3;
        QTest::newRow("move down past a long line")
            << three << "down" << 1 << QList<int>{2, 1, 3} << 2;
        QTest::newRow("last line without a break moves up")
            << longLines(2, 20000) + "short"
            << "up" << 3 << QList<int>{1, 3, 2} << 2;
        QTest::newRow("duplicate") << three << "duplicate" << 2 << QList<int>{1, 2, 2, 3} << 3;
    }
    void lineCommandsTakeWholeLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, command);
        QFETCH(int, line);
        QFETCH(QList<int>, order);
        QFETCH(int, caretLine);
        Loaded l(bytes);
        QVERIFY(l.ok);
        QVERIFY(l.edit.doc().softBreakRows() > 0);
        l.edit.setCaretAndTop(line, 5, 1);
        if (command == "duplicate")
            l.edit.duplicateLine();
        else
            l.edit.moveLine(command == "up");
        QByteArrayList lines = bytes.split('\n');
        const bool finalBreak = bytes.endsWith('\n');
        if (finalBreak)
            lines.removeLast();
        QByteArrayList expected;
        for (const int old : order)
            expected << lines[old - 1];
        QCOMPARE(documentText(&l.edit), expected.join('\n') + (finalBreak ? "\n" : ""));
        QCOMPARE(l.edit.caretLine(), caretLine);
        QCOMPARE(l.edit.fileLineCount(), int(order.size()) + (finalBreak ? 1 : 0));
        l.edit.undo();
        QCOMPARE(documentText(&l.edit), bytes);
    }

    // A line comment over a selection of rows goes at the start of each file line it
    // touches, never into the rows inside a line.
    void lineCommentOnFileLines()
    {
        const QByteArray bytes = longLines(3, 20000);
        Loaded l(bytes, QStringLiteral("C.UTF-8"), QStringLiteral("f.cpp"));
        QVERIFY(l.ok);
        const long from = long(l.edit.SendScintilla(Sci::SCI_POSITIONFROMLINE, 2L));
        const long to =
            long(l.edit.SendScintilla(Sci::SCI_POSITIONFROMLINE, l.rowOfFileLine(2) + 3));
        l.edit.SendScintilla(Sci::SCI_SETSEL, from, to + 1);
        QVERIFY(l.edit.CommandDispatcher(TZunEdit::cmLineComment));
        const QByteArrayList lines = bytes.split('\n');
        QCOMPARE(documentText(&l.edit),
                 "//" + lines[0] + "\n//" + lines[1] + "\n" + lines[2] + "\n");
        l.edit.undo();
        QCOMPARE(documentText(&l.edit), bytes);
    }

    // The window's sort and indent commands order and indent the file's lines: a line
    // shown in rows is one line to them.
    void windowCommandsOnFileLines_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        const QByteArrayList lines = longLines(3, 20000).split('\n');
        // Rows after a line's first start with other letters than the line does.
        const QByteArray a = "m " + repeated("a ", 20000), b = "n " + repeated("b ", 20000),
                         c = "o " + repeated("c ", 20000);
        QTest::newRow("sort") << "menuEditSortAscend" << c + "\n" + a + "\n" + b + "\n"
                              << a + "\n" + b + "\n" + c + "\n";
        QTest::newRow("indent") << "menuEditInsIndent" << longLines(3, 20000)
                                << "\t" + lines[0] + "\n\t" + lines[1] + "\n" + lines[2] + "\n";
    }
    void windowCommandsOnFileLines()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        ZunTest::OpenedPage page;
        QVERIFY(page.open(QStringLiteral("a.txt"), bytes));
        TZunEdit* edit = page.edit;
        QVERIFY(edit->doc().softBreakRows() > 0);
        // From the first line into a row inside the second.
        const long end = long(
            edit->SendScintilla(Sci::SCI_POSITIONFROMLINE, long(edit->firstRowOfFileLine(1) + 2)));
        edit->SendScintilla(Sci::SCI_SETSEL, 0L,
                            command.contains("Sort") ? long(bytes.size() + 99) : end + 1);
        page.form->menuAction(command)->trigger();
        QCOMPARE(documentText(edit), expected);
        edit->undo();
        QCOMPARE(documentText(edit), bytes);
    }

    // The window says that lines are shown in rows.
    void bannerShowsOnlyForRows()
    {
        ZunTest::Installation fx;
        fx.write("long.txt", repeated("x", 50000) + "\n");
        fx.write("short.txt", "x\n");
        auto form = fx.start();
        for (const char* name : {"long.txt", "short.txt"}) {
            QVERIFY(form->procOpenFile(fx.path(name)));
            form->procRefresh();
            QWidget* page = ZunTest::focusedEdit(form)->parentWidget();
            auto* banner = page->findChild<QLabel*>(QStringLiteral("LabelSoftBreaks"));
            QVERIFY(banner);
            QCOMPARE(banner->isVisibleTo(page), QByteArray(name) == "long.txt");
        }
    }
};

ZUN_TEST(TestLongLines)
#include "tst_longlines.moc"
