// Editors inside the main window: group colours, dividing a page over one document, and the
// status panels the editors write.
#include "app/ui/zunMainForm.h"
#include "config/core/cfgstore.h"
#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "tools/ui/zunListBox.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zunmessages.h"
#include "zunpages.h"
#include "zuntest.h"

#include <QDateTime>
#include <QSplitter>
#include <QTemporaryDir>
#include <memory>

using namespace Zun;
using Sci = QsciScintillaBase;

namespace {

using ZunTest::Installation;

using ZunTest::showActive;

// Reads the back colour of Scintilla's default style, as an int in the same blue·65536 + green·256
// + red form the data rows hold, so the two compare directly.
long background(TZunEdit* e)
{
    return e->SendScintilla(Sci::SCI_STYLEGETBACK, long(Sci::STYLE_DEFAULT));
}
// Uses the Attribute value as the Scintilla style number; the keyword test also casts
// Attribute::ReservedWord to compare it with SCI_GETSTYLEAT.
long foreground(TZunEdit* e, Attribute a)
{
    return e->SendScintilla(Sci::SCI_STYLEGETFORE, long(a));
}

// Scintilla keeps colours as blue·65536 + green·256 + red, like the files.
QColor storedColour(int value)
{
    // For example, 255 gives QColor(255, 0, 0) and 65536 gives QColor(0, 0, 255): the lowest byte
    // is red and the third byte is blue.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// A focused new page holding text.
TZunEdit* typedPage(TForm1Zunfor& form, const char* text)
{
    // Refreshes the window before it takes the current page's main editor. Key clicks go to the
    // widget that is passed to them, but the caller needs this page focused.
    form.procRefresh();
    TZunEdit* e = ZunTest::mainEdit(&form);
    e->setFocus();
    // If focus does not arrive within qWaitFor's default timeout, this returns null. Callers check
    // the result with QVERIFY.
    if (!QTest::qWaitFor([e] { return e->hasFocus(); }))
        return nullptr;
    // Each newline becomes a Return key press rather than typed text, so the editor inserts its
    // own line ending. dividedPanesShowOneDocument later sees "\r\n" between the typed lines.
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(e, Qt::Key_Return);
        QTest::keyClicks(e, lines[i]);
    }
    return e;
}

} // namespace

// Each test builds its own Installation and window. m_boxes answers every message box with No and
// logs it, and init clears the log so each test starts with it empty.
class TestEditorPanes : public QObject {
    Q_OBJECT
    ZunTest::MessageBoxes m_boxes{ZunTest::always(QMessageBox::No)};

private slots:
    void init() { m_boxes.clear(); }

    // Both colour columns use Scintilla's stored form, which storedColour decodes. Each row pairs
    // a sample file with a keyword that the file must contain as a whole word.
    void filesOpenInTheColoursOfTheirGroup_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("keywordColour");
        QTest::addColumn<int>("backgroundColour");
        // The stock groups pick Light (C, VB), White (Pascal, Java) and Leaf (HTML).
        QTest::newRow("C") << "sample.c"
                           << "static" << 29153 << 14548991;
        QTest::newRow("Pascal") << "sample.pas"
                                << "program" << 16625922 << 16777215;
        QTest::newRow("Java") << "sample.java"
                              << "public" << 16625922 << 16777215;
        QTest::newRow("HTML") << "sample.html"
                              << "body" << 189 << 15663086;
        QTest::newRow("VB") << "sample.vb"
                            << "Dim" << 29153 << 14548991;
    }

    void filesOpenInTheColoursOfTheirGroup()
    {
        QFETCH(QString, file);
        QFETCH(QString, keyword);
        Installation inst;
        auto form = inst.start();
        const QString path = ZunTest::dataDir() + "/editor/" + file;
        QVERIFY(form->procOpenFile(path));
        form->procRefresh();
        TZunEdit* e = ZunTest::mainEdit(form);
        QCOMPARE(e->FileName(), QFileInfo(path).absoluteFilePath());
        QCOMPARE(foreground(e, Attribute::ReservedWord), long(ZUN_DATA(int, keywordColour)));
        QCOMPARE(background(e), long(ZUN_DATA(int, backgroundColour)));
        // Styles the whole text, from position 0 to -1 (the end), so that SCI_GETSTYLEAT returns
        // the lexer's style for the keyword.
        e->SendScintilla(Sci::SCI_COLOURISE, 0L, -1L);
        const QString text = e->text();
        // Scintilla positions count bytes, so the text before the first whole-word match is
        // measured in UTF-8 bytes. With "é " before the keyword it starts at byte 3, not character
        // 2.
        const long at = long(
            text.left(text.indexOf(QRegularExpression("\\b" + keyword + "\\b"))).toUtf8().size());
        QCOMPARE(e->SendScintilla(Sci::SCI_GETSTYLEAT, at), long(Attribute::ReservedWord));
    }

    // Each row replaces the C group's "default=" entry and the configuration's "output=" entry.
    // The editor colours are compared raw, and the list colour is compared through storedColour.
    void colourSetSelectionAndOutputOverride_data()
    {
        QTest::addColumn<QByteArray>("colorSel");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("editorBackground");
        QTest::addColumn<int>("editorText");
        QTest::addColumn<int>("listBackground");
        QTest::newRow("Gray set, output lists follow it")
            << QByteArray("default=3;") << QByteArray("output=0;") << 4473924 << 16777215
            << 4473924;
        QTest::newRow("Gray set, output lists keep their own colours")
            << QByteArray("default=3;") << QByteArray("output=1;") << 4473924 << 16777215 << 0;
        QTest::newRow("the group's own set") << QByteArray("default=7;") << QByteArray("output=0;")
                                             << 16775671 << 1973790 << 16775671;
        QTest::newRow("a set number beyond the groups falls back to Default")
            << QByteArray("default=99;") << QByteArray("output=0;") << 16777215 << 0 << 16777215;
    }

    void colourSetSelectionAndOutputOverride()
    {
        QFETCH(QByteArray, colorSel);
        QFETCH(QByteArray, output);
        Installation inst;
        // Edited before the first start, so both starts read the chosen colour set.
        inst.replaceIn("ext/c.zkw", "default=0;", colorSel);
        auto first = inst.start(); // writes the default configuration
        // Closing the first window leaves the written configuration on disk, where it can be
        // edited before the second start reads it.
        first.reset();
        // The search includes the following "\r\nout_backgrnd", so only the output entry just
        // before out_backgrnd is changed. The replacement appends that same suffix back.
        inst.replaceIn("cfg/zunforo.zcf", "output=1;\r\nout_backgrnd", output + "\r\nout_backgrnd");
        inst.write("a.c", "int x;\n");
        auto form = inst.start();
        QVERIFY(form->procOpenFile(inst.path("a.c")));
        form->procRefresh();
        TZunEdit* e = ZunTest::mainEdit(form);
        QCOMPARE(background(e), long(ZUN_DATA(int, editorBackground)));
        QCOMPARE(foreground(e, Attribute::Identifier), long(ZUN_DATA(int, editorText)));
        auto* list = form->findChild<TZunListBox*>("ListBoxZunSearchResult");
        QCOMPARE(list->palette().color(QPalette::Base),
                 storedColour(ZUN_DATA(int, listBackground)));
    }

    void dividedPanesShowOneDocument()
    {
        Installation inst;
        auto form = inst.start();
        showActive(form.get());
        // An unsaved page: the second pane shows its text, not the file's (there is none).
        TZunEdit* main = typedPage(*form, "first\nsecond\nthird");
        QVERIFY(main);
        // Line and column here are 1-based, as the later caret and status checks show.
        main->setCaretAndTop(1, 3, 1);
        // The main pane has focus here; the next test shows that dividing needs it.
        form->menuWindowDivideClick();
        TZunEdit* sub = ZunTest::subEdit(form);
        QVERIFY(sub);
        QCOMPARE(sub->objectName(), QStringLiteral("zunEditD"));
        QCOMPARE(ZunTest::focusedEdit(form), sub);
        QVERIFY(main->IsDivided && sub->IsDivided);
        QCOMPARE(sub->text(), main->text());
        // The two panes share one text, but each has its own highlighter object.
        QVERIFY(sub->highlighter() != main->highlighter());

        // An edit in one pane is in the other at once; each keeps its own caret.
        QTRY_VERIFY(sub->hasFocus());
        sub->setCaretAndTop(2, 1, 1);
        QTest::keyClicks(sub, ">> ");
        QCOMPARE(main->text(), QStringLiteral("first\r\n>> second\r\nthird"));
        QCOMPARE(main->caretLine(), 1);
        QCOMPARE(main->caretColumn(), 3);
        QCOMPARE(form->procGetStatusBarString(0), QStringLiteral("Line:2 - Col:4 Total:3"));
        QCOMPARE(form->procGetStatusBarString(1), QStringLiteral("*"));
        // One undo history and one modified state.
        main->undo();
        QCOMPARE(sub->text(), QStringLiteral("first\r\nsecond\r\nthird"));
        // The undo from main removed the text typed in sub, which shows there is one history. The
        // document is still modified, because the text typed by typedPage remains.
        QVERIFY(main->isModified() && sub->isModified());
    }

    void divideNeedsTheFirstPaneFocusedAndUndivideKeepsTheDocument()
    {
        Installation inst;
        auto form = inst.start();
        showActive(form.get());
        TZunEdit* main = typedPage(*form, "text");
        QVERIFY(main);
        form->findChild<TZunListBox*>("ListBoxZunSearchResult")->setFocus();
        QTRY_VERIFY(!main->hasFocus());
        // Dividing while the result list holds the focus creates no second pane.
        form->menuWindowDivideClick();
        QVERIFY(!ZunTest::subEdit(form));

        main->setFocus();
        QTRY_VERIFY(main->hasFocus());
        form->menuWindowDivideClick();
        QVERIFY(ZunTest::subEdit(form));
        QVERIFY(form->currentPage()->findChild<QSplitter*>("PageSplitter"));
        // Focus was on the new pane after dividing, so the first toggle moves it to main and the
        // second moves it back to sub.
        form->menuWindowDivideSetFocusClick();
        QTRY_VERIFY(main->hasFocus());
        form->menuWindowDivideSetFocusClick();
        QTRY_VERIFY(ZunTest::subEdit(form)->hasFocus());
        QTest::keyClicks(ZunTest::subEdit(form), "!");

        // Undividing removes the sub pane and the splitter but keeps the same main editor object.
        // The character typed in sub stays in its text.
        form->menuWindowUnDivideClick();
        QVERIFY(!ZunTest::subEdit(form));
        QVERIFY(!form->currentPage()->findChild<QSplitter*>("PageSplitter"));
        QCOMPARE(ZunTest::mainEdit(form), main);
        QVERIFY(!main->IsDivided);
        QCOMPARE(main->text(), QStringLiteral("text!"));
        QTRY_VERIFY(main->hasFocus());
        QCOMPARE(ZunTest::focusedEdit(form), main);
    }

    // Whichever pane converts or saves, the document is one: undividing and saving again
    // keeps the conversion, and coming back to the window asks about no outside change.
    void fileOperationsFromEitherPane_data()
    {
        QTest::addColumn<QString>("operation"); // encoding, ending, save
        QTest::addColumn<QString>("pane");      // main, sub
        QTest::addColumn<QString>("after");     // save, refocus
        QTest::addColumn<QByteArray>("written"); // the file after "after"
        const std::pair<const char*, QByteArray> ops[] = {
            {"encoding", QByteArray("xcaf\xE9\n")},
            {"ending", QByteArray("xcaf\xC3\xA9\r\n")},
            {"save", QByteArray("xcaf\xC3\xA9\n")}};
        // Builds 12 rows: 3 operations × 2 panes × 2 follow-ups.
        for (const auto& [op, bytes] : ops)
            for (const char* pane : {"main", "sub"})
                for (const char* after : {"save", "refocus"}) {
                    QByteArray written = bytes;
                    // The save follow-up types Y at the start of main, so its expected bytes gain
                    // a leading 'y'.
                    if (QByteArray(after) == "save")
                        written.prepend('y');
                    QTest::addRow("%s from %s, then %s", op, pane, after)
                        << op << pane << after << written;
                }
    }
    void fileOperationsFromEitherPane()
    {
        QFETCH(QString, operation);
        QFETCH(QString, after);
        Installation inst;
        inst.write("a.txt", "caf\xC3\xA9\n");
        // An old stamp, so that any write of ours is seen as a change of the file.
        {
            QFile f(inst.path("a.txt"));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                  QFileDevice::FileModificationTime));
        }
        auto form = inst.start();
        showActive(form.get());
        QVERIFY(form->procOpenFile(inst.path("a.txt")));
        form->procRefresh();
        TZunEdit* main = ZunTest::mainEdit(form);
        main->setFocus();
        QTRY_VERIFY(main->hasFocus());
        form->menuWindowDivideClick();
        TZunEdit* sub = ZunTest::subEdit(form);
        QVERIFY(sub);
        // The chosen pane must hold the focus after the refresh, since the menu commands act on
        // the focused editor.
        TZunEdit* pane = ZUN_DATA(QString, pane) == "sub" ? sub : main;
        pane->setFocus();
        QTRY_VERIFY(pane->hasFocus());
        form->procRefresh();
        QCOMPARE(ZunTest::focusedEdit(form), pane);
        pane->setCaretAndTop(1, 1, 1);
        QTest::keyClick(pane, Qt::Key_X);
        if (operation == "encoding")
            form->menuFileEncodingOnPopupClick(6); // cp1252
        else if (operation == "ending")
            form->menuFileConvertLineEndingOnPopupClick(2); // CRLF
        else
            form->menuFileSaveClick();
        // No message box may appear. m_boxes would answer No, and its log lists any question that
        // was asked.
        QVERIFY2(m_boxes.log.isEmpty(), qPrintable(m_boxes.log.join("|")));
        // Each of the three operations leaves the document saved. The refocus rows confirm that
        // the operation itself wrote the file, because no later save happens in them.
        QVERIFY(form->funcEditObjectSaved());

        form->menuWindowUnDivideClick();
        QVERIFY(!ZunTest::subEdit(form));
        if (after == "save") {
            main->setCaretAndTop(1, 1, 1);
            QTest::keyClick(main, Qt::Key_Y);
            form->menuFileSaveClick();
        } else {
            // Runs the check for outside changes. The file's stamp changed only through our own
            // write, so no box may appear and nothing may be reloaded.
            form->procCheckEditObjectUpdated(true);
            // Nothing was reloaded: the edit can still be undone.
            QVERIFY(main->isUndoAvailable());
        }
        QVERIFY2(m_boxes.log.isEmpty(), qPrintable(m_boxes.log.join("|")));
        QCOMPARE(inst.read("a.txt"), ZUN_DATA(QByteArray, written));
        // After undividing, status field 4 shows the encoding and field 3 shows the line ending,
        // each changed only by its own operation.
        QCOMPARE(form->procGetStatusBarString(4),
                 operation == "encoding" ? QStringLiteral("CP1252") : QStringLiteral("UTF8"));
        QCOMPARE(form->procGetStatusBarString(3),
                 operation == "ending" ? QStringLiteral("CRLF") : QStringLiteral("LF"));
    }

    void closingADividedPageAsksOnceAndSavesTheOneDocument()
    {
        Installation inst;
        inst.write("a.txt", "old\n");
        auto form = inst.start();
        showActive(form.get());
        QVERIFY(form->procOpenFile(inst.path("a.txt")));
        form->procRefresh();
        ZunTest::mainEdit(form)->setFocus();
        QTRY_VERIFY(ZunTest::mainEdit(form)->hasFocus());
        form->menuWindowDivideClick();
        TZunEdit* sub = ZunTest::subEdit(form);
        QVERIFY(sub);
        // The file's line ending stays the document's.
        QCOMPARE(ZunTest::mainEdit(form)->eolMode(), QsciScintilla::EolUnix);
        QTRY_VERIFY(sub->hasFocus());
        QTest::keyClicks(sub, "new ");
        // For as long as it exists, this answers Yes to the save question asked on closing.
        ZunTest::MessageBoxes boxes(ZunTest::always(QMessageBox::Yes));
        const int pages = form->editPages()->count();
        QVERIFY(form->procClosePage());
        // The close asks one question for the document, not one for each pane.
        QCOMPARE(boxes.asked.size(), 1);
        QCOMPARE(form->editPages()->count(), pages - 1);
        // The text typed at the start of the sub pane was saved through the one document.
        QVERIFY(inst.read("a.txt").startsWith("new old"));
    }
};

ZUN_TEST(TestEditorPanes)
#include "tst_editorpanes.moc"
