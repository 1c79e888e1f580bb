#include "app/ui/zunMainForm.h"
#include "documents/core/softbreaks.h"
#include "editor/ui/zunDocumentIo.h"
#include "editor/ui/zunEditPage.h"
#include "zuninstall.h"
#include "zunpages.h"
#include "zuntest.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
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

struct Loaded {
    QTemporaryDir dir;
    QString path;
    TZunEdit edit;
    bool ok = false;
    Loaded(const QByteArray& bytes, const QString& locale = QStringLiteral("C.UTF-8"))
    {
        path = dir.filePath(QStringLiteral("f.txt"));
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
        QTest::newRow("1 MB line, no final break") << repeated("var a=1;", 1 << 20) << utf8
                                                   << true;
        QTest::newRow("Shift_JIS, one long line")
            << repeated("\x93\xFA\x96\x7B", 12000) + "\n" << QStringLiteral("ja_JP.UTF-8") << true;
        QTest::newRow("a CR of its own keeps the line whole")
            << repeated("b", 9000) + "\rc\r" << utf8 << false;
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
            << words + "\n" << int(Qt::Key_Return) << QByteArray("|\n");
        QTest::newRow("Enter at a row's start, CR LF file")
            << words + "\r\n" << int(Qt::Key_Return) << QByteArray("|\r\n");
        QTest::newRow("Backspace at a row's start takes the break only")
            << words + "\n" << int(Qt::Key_Backspace) << QByteArray("|");
        QTest::newRow("Delete at a row's start takes the character")
            << words + "\n" << int(Qt::Key_Delete) << QByteArray("|-");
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
        const QByteArray lineBreak = bytes.endsWith("\r\n") ? "\r\n" : "\n";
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
        QCOMPARE(procChangeLineEnding(&l.edit, QStringLiteral("CRLF"), nullptr), SaveOutcome::Saved);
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
