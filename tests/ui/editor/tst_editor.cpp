/*
 * Tests the editor widget's highlighting after loading and during edits, the keys it leaves to the
 * window, its status texts, input-method commits as undo steps, column paste, change marks, word
 * highlight and trailing-blank trimming. Each test builds a fresh editor with editorFor, which
 * names the document, prepares it with highlight groups read once from the source tree's keyword
 * files, and sets a fixed-pitch font before the text. Style checks turn a needle in the text into
 * a byte position with positionOf and compare styleAt there with an Attribute value. Status checks
 * read the latest text a panel received, through a QSignalSpy on statusTextChanged and lastText.
 */
#include "config/core/cfgstore.h"
#include "config/core/extgroups.h"
#include "editor/core/highlightgroup.h"
#include "editor/ui/SynHighlighterZun.h"
#include "editor/ui/zunEditPage.h"
#include "zuntest.h"

#include <QAction>
#include <QClipboard>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTextCharFormat>
#include <memory>

using namespace Zun;
using Sci = QsciScintillaBase;

namespace {

// Every editor in the run shares one list, built by the lambda on the first call only.
const QList<HighlightGroup>& stockGroups()
{
    static const QList<HighlightGroup> groups = [] {
        QList<ExtGroup> loaded;
        for (const char* name : {"c", "pascal", "java", "vb", "html", "sql", "php"}) {
            // The path joins ZUN_SOURCE_DIR with the name, so "c" reads resources/ext/c.zkw under
            // it.
            const QString path = QStringLiteral(ZUN_SOURCE_DIR "/resources/ext/%1.zkw").arg(name);
            QFile f(path);
            // A file that fails to open is skipped without a message; initTestCase's check of
            // seven groups is what catches a missing one.
            if (f.open(QIODevice::ReadOnly))
                loaded << loadExtGroup(path, cfgLinesFromBytes(f.readAll()));
        }
        return highlightGroupsFrom(loaded);
    }();
    return groups;
}

// The name is set before procPrepareForFile because the group follows the file's extension: the
// x.txt row of stylesAfterLoading gets no group. The text goes in last, after the group and font
// are in place.
std::unique_ptr<TZunEdit> editorFor(const QString& fileName, const QString& text)
{
    auto e = std::make_unique<TZunEdit>();
    e->doc().renameTo(fileName);
    e->procPrepareForFile(stockGroups());
    // Column blocks are measured in pixels: a proportional font would skew them.
    e->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    e->setText(text);
    return e;
}

// Byte position of the n-th occurrence of needle.
long positionOf(const QString& text, const QString& needle, int occurrence = 0)
{
    // Starting at -1 makes the first search begin at 0; each later search starts one past the
    // previous hit, so overlapping hits are counted.
    qsizetype at = -1;
    for (int i = 0; i <= occurrence; ++i)
        at = text.indexOf(needle, at + 1);
    Q_ASSERT(at >= 0);
    // Scintilla positions are bytes, so the character index is converted through UTF-8: in "ab日c"
    // the "c" is at index 3 but byte 5.
    return long(text.left(at).toUtf8().size());
}

// The style byte is compared directly with Attribute values, so the highlighter's style numbers
// are those values.
int styleAt(TZunEdit& e, long position)
{
    return int(e.SendScintilla(Sci::SCI_GETSTYLEAT, position));
}

// Styles what is not styled yet, as far as the end: like a paint of the whole text, without
// forgetting what is styled already.
void styleToEnd(TZunEdit& e)
{
    // The start given is the text's length, not 0 as in stylesAfterLoading; the typing test relies
    // on this to keep a style it planted by hand.
    e.SendScintilla(Sci::SCI_COLOURISE, e.SendScintilla(Sci::SCI_GETLENGTH), -1L);
}

// An input method's event: "commit:感じ" commits, "compose:かんじ" shows a composition with
// the caret at its end, "both:感じ|へん" commits and starts the next composition.
void sendInputMethod(TZunEdit* e, const QString& step)
{
    // section(':', 1) keeps everything after the first colon, so a text holding a colon stays
    // whole.
    const QString kind = step.section(u':', 0, 0);
    const QString text = step.section(u':', 1);
    // For "both:感じ|へん" the composition is "へん" and the commit "感じ"; a plain "commit" step has no
    // composition at all.
    const QString composed = kind == QLatin1String("compose") ? text
                             : kind == QLatin1String("both")  ? text.section(u'|', 1)
                                                              : QString();
    QList<QInputMethodEvent::Attribute> attributes;
    // The Cursor attribute at composed.size() puts the caret after the last composed character,
    // with length 1 so it is shown.
    if (!composed.isEmpty())
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(composed.size()),
                                                   1);
    QInputMethodEvent event(composed, attributes);
    // A "compose" step sets no commit string, so it only changes the shown composition and adds
    // nothing to the text.
    if (kind == QLatin1String("commit"))
        event.setCommitString(text);
    else if (kind == QLatin1String("both"))
        event.setCommitString(text.section(u'|', 0, 0));
    QApplication::sendEvent(e, &event);
}

QString lastText(const QSignalSpy& spy, int panel)
{
    // The scan runs from the newest emission back, so the latest text for the panel wins.
    for (qsizetype i = spy.size() - 1; i >= 0; --i)
        if (spy[i][0].toInt() == panel)
            return spy[i][1].toString();
    return QStringLiteral("<none>");
}

// Each line feeds one case: a block comment across two lines, a define continued by a
// backslash-newline, then a keyword, a string, a hex number and a line comment on the last line.
const QString kC = QStringLiteral("/* open\n"
                                  "   still comment */\n"
                                  "#define TWICE(a) \\\n"
                                  "    ((a) * 2)\n"
                                  "int main(void) { printf(\"hi\"); return 0x1F; } // done\n");
// The paren-star comment closes mid-line before "begin", and 'it''s' holds a doubled apostrophe
// inside one string.
const QString kPascal = QStringLiteral("program P;\n"
                                       "(* first\n"
                                       "   second *) begin\n"
                                       "{ brace }\n"
                                       "WriteLn('it''s', #13, $FF);\n"
                                       "// slashes\n");

} // namespace

class TestZunEdit : public QObject {
    Q_OBJECT
private slots:
    // One group per name in stockGroups' loop: fewer than seven means a keyword file did not load.
    void initTestCase() { QVERIFY(stockGroups().size() == 7); }

    void stylesAfterLoading_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("style");
        // Attribute values go in as ints, since the column is declared int; needles are read as
        // UTF-8.
        const auto row = [](const char* name, const char* file, const QString& text,
                            const char* needle, Attribute a) {
            QTest::newRow(name) << QString(file) << text << QString::fromUtf8(needle) << int(a);
        };
        row("C comment continues on the next line", "x.c", kC, "still", Attribute::Comment);
        row("C preprocessor line continued by a backslash", "x.c", kC, "((a)",
            Attribute::Preprocessor);
        row("C keyword after the preprocessor lines", "x.c", kC, "int", Attribute::ReservedWord);
        row("C user keyword", "x.c", kC, "printf", Attribute::Object);
        row("C string", "x.c", kC, "\"hi\"", Attribute::String);
        row("C hex number", "x.c", kC, "0x1F", Attribute::Number);
        row("C line comment", "x.c", kC, "// done", Attribute::Comment);
        row("C identifier", "x.c", kC, "main", Attribute::Identifier);
        row("Pascal paren-star comment on its second line", "x.pas", kPascal, "second",
            Attribute::Comment);
        row("Pascal keyword after the comment closes", "x.pas", kPascal, "begin",
            Attribute::ReservedWord);
        row("Pascal brace comment", "x.pas", kPascal, "brace", Attribute::Comment);
        // "s'" finds the s after the doubled apostrophe, so a String style there shows the string
        // did not end at ''.
        row("Pascal string with a doubled apostrophe", "x.pas", kPascal, "s'", Attribute::String);
        row("Pascal hash and digits", "x.pas", kPascal, "#13", Attribute::String);
        row("Pascal dollar number", "x.pas", kPascal, "$FF", Attribute::Number);
        row("Pascal // comment", "x.pas", kPascal, "slashes", Attribute::Comment);
        row("no group: block comments off", "x.txt", kC, "still", Attribute::Identifier);
    }

    void stylesAfterLoading()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(int, style);
        auto e = editorFor(fileName, text);
        // Styling from 0 to -1 styles the whole text, so every needle has a style.
        e->SendScintilla(Sci::SCI_COLOURISE, 0L, -1L);
        QCOMPARE(styleAt(*e, positionOf(text, needle)), style);
    }

    void typingACommentOpenerRestylesLaterLines()
    {
        const QString text = QStringLiteral("int a;\nint b;\nint c;\nint d;\n");
        auto e = editorFor("x.c", text);
        styleToEnd(*e);
        const long lastInt = positionOf(text, "int", 3);
        QCOMPARE(styleAt(*e, lastInt), int(Attribute::ReservedWord));

        // A wrong style planted on the last line survives an edit above it that ends in the
        // same state: the lines after a converged line are not styled again.
        e->SendScintilla(Sci::SCI_STARTSTYLING, lastInt);
        // Three bytes from 21 get the Number style, over the keyword "int".
        e->SendScintilla(Sci::SCI_SETSTYLING, 3L, long(Attribute::Number));
        // Moving the styling start to the text's end marks everything as styled again, so the
        // planted style is not redone just because styling stopped at it.
        e->SendScintilla(Sci::SCI_STARTSTYLING, e->SendScintilla(Sci::SCI_GETLENGTH));
        e->setCursorPosition(1, 0);
        QTest::keyClicks(e.get(), "x");
        styleToEnd(*e);
        QCOMPARE(styleAt(*e, lastInt + 1), int(Attribute::Number));

        QTest::keyClicks(e.get(), "/*");
        styleToEnd(*e);
        for (int line = 1; line < 4; ++line)
            QCOMPARE(styleAt(*e, e->SendScintilla(Sci::SCI_POSITIONFROMLINE, line) + 1),
                     int(Attribute::Comment));
        QCOMPARE(styleAt(*e, 0), int(Attribute::ReservedWord));

        QTest::keyClick(e.get(), Qt::Key_Backspace);
        styleToEnd(*e);
        QCOMPARE(styleAt(*e, e->SendScintilla(Sci::SCI_POSITIONFROMLINE, 3)),
                 int(Attribute::ReservedWord));
        QCOMPARE(styleAt(*e, e->SendScintilla(Sci::SCI_POSITIONFROMLINE, 2)),
                 int(Attribute::ReservedWord));
    }

    void firstPaintStylesOnlyWhatIsShown()
    {
        QString text;
        // 20000 lines of over 20 bytes each, far more than a 400-pixel view shows.
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("int v%1 = %1; /* c */\n").arg(i);
        auto e = editorFor("big.c", text);
        e->resize(600, 400);
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e.get()));
        // repaint() paints at once, so GETENDSTYLED is read after one paint and not after later
        // idle styling.
        e->viewport()->repaint();
        const long styled = e->SendScintilla(Sci::SCI_GETENDSTYLED);
        QVERIFY(styled > 0);
        // Styling less than a twentieth of the text shows only the shown part and little beyond it
        // was styled.
        QVERIFY2(styled < e->SendScintilla(Sci::SCI_GETLENGTH) / 20,
                 qPrintable(QString::number(styled)));
        QCOMPARE(styleAt(*e, 0), int(Attribute::ReservedWord));
    }

    // A request reaching megabytes beyond what is styled (a jump to the end of a large file)
    // is served at once from a guess; the background corrects the guess. Whether the guess
    // was right (no comment open) or wrong (a comment open from the first line), the styles
    // end as those of styling from the start.
    void farJumpEndsWithTheStylesFromTheStart_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::newRow("guess right") << QString();
        QTest::newRow("guess wrong: a comment open from the start") << QStringLiteral("/*\n");
    }
    void farJumpEndsWithTheStylesFromTheStart()
    {
        QFETCH(QString, opening);
        // 600000 lines of 11 bytes, about 6.6 MB, with a close of the comment and "int w" on the
        // last line.
        const QString text = opening + QStringLiteral("int v = 1;\n").repeated(600000) +
                             QStringLiteral("*/ int w;\n");
        auto reference = editorFor("big.c", text);
        const long length = reference->SendScintilla(Sci::SCI_GETLENGTH);
        // The reference is styled in steps of 1 MB from the start, each step carrying on from the
        // state the previous one left.
        for (long p = 0; p < length; p += 1 << 20)
            reference->SendScintilla(Sci::SCI_COLOURISE, p, qMin(length, p + (1 << 20)));
        auto e = editorFor("big.c", text);
        // One request over the whole length, answered at once: the styled end right after it is
        // the full length.
        e->SendScintilla(Sci::SCI_COLOURISE, 0L, length);
        QCOMPARE(e->SendScintilla(Sci::SCI_GETENDSTYLED), length);
        const auto sameStyles = [&] {
            // Only every 4099th byte is compared, which keeps each poll of
            // QTRY_VERIFY_WITH_TIMEOUT short.
            for (long p = 0; p < length; p += 4099)
                if (styleAt(*e, p) != styleAt(*reference, p))
                    return false;
            return true;
        };
        // Up to 20 seconds are allowed for the background pass to correct the guess.
        QTRY_VERIFY_WITH_TIMEOUT(sameStyles(), 20000);
        QCOMPARE(styleAt(*e, positionOf(text, "int w")), int(Attribute::ReservedWord));
        QCOMPARE(styleAt(*e, positionOf(text, "int", 1000)),
                 opening.isEmpty() ? int(Attribute::ReservedWord) : int(Attribute::Comment));
    }

    void keysLeftToTheWindow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("selectRest");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("clipboard");
        const int ctrl = Qt::ControlModifier;
        // Ctrl+C runs with "bc" selected, so index 3 is the selection's end and the clipboard
        // keeps "CLIP".
        QTest::newRow("Ctrl+C copies nothing")
            << "" << true << int(Qt::Key_C) << ctrl << "abc" << 3 << "CLIP";
        QTest::newRow("Ctrl+V pastes nothing")
            << "" << false << int(Qt::Key_V) << ctrl << "abc" << 1 << "CLIP";
        // The typed "x" stays after Ctrl+Z, so the caret is after it at index 2.
        QTest::newRow("Ctrl+Z undoes nothing")
            << "x" << false << int(Qt::Key_Z) << ctrl << "axbc" << 2 << "CLIP";
        QTest::newRow("Ctrl+digit types nothing")
            << "" << false << int(Qt::Key_1) << ctrl << "abc" << 1 << "CLIP";
        QTest::newRow("Ctrl+N does nothing")
            << "" << false << int(Qt::Key_N) << ctrl << "abc" << 1 << "CLIP";
        // The line break is CR LF, and the caret stays after "a" on the first line.
        QTest::newRow("Ctrl+Shift+N breaks the line and keeps the caret")
            << "" << false << int(Qt::Key_N) << int(Qt::ControlModifier | Qt::ShiftModifier)
            << "a\r\nbc" << 1 << "CLIP";
    }

    void keysLeftToTheWindow()
    {
        QFETCH(QString, typed);
        QFETCH(bool, selectRest);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        auto e = editorFor("x.txt", "abc");
        QApplication::clipboard()->setText("CLIP");
        // setCursorPosition takes 0-based line and index, so this puts the caret between "a" and
        // "b".
        e->setCursorPosition(0, 1);
        QTest::keyClicks(e.get(), typed);
        if (selectRest)
            e->setSelection(0, 1, 0, 3);
        QTest::keyClick(e.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(e->text(), ZUN_DATA(QString, text));
        // caretLine and caretColumn are 1-based: index 1 reads as column 2, hence the minus one.
        QCOMPARE(e->caretLine(), 1);
        QCOMPARE(e->caretColumn() - 1, ZUN_DATA(int, index));
        QCOMPARE(QApplication::clipboard()->text(), ZUN_DATA(QString, clipboard));
    }

    void tabAndMenuKeysAskTheWindow()
    {
        auto e = editorFor("x.txt", "abc");
        QSignalSpy pages(e.get(), &TZunEdit::pageSelectRequested);
        QSignalSpy popups(e.get(), &TZunEdit::popupRequested);
        // Ctrl+Tab asks for the next page (+1) and Ctrl+Shift+Backtab for the previous one (-1);
        // neither inserts a tab, as the unchanged text shows.
        QTest::keyClick(e.get(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(e.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[0][0].toInt(), 1);
        QCOMPARE(pages[1][0].toInt(), -1);
        QCOMPARE(e->text(), QStringLiteral("abc"));
        // The menu key opens the tab menu, and the edit menu with Shift.
        QTest::keyClick(e.get(), Qt::Key_Menu);
        QTest::keyClick(e.get(), Qt::Key_Menu, Qt::ShiftModifier);
        QCOMPARE(popups.size(), 2);
        // The argument is false for the plain menu key and true with Shift.
        QCOMPARE(popups[0][0].toBool(), false);
        QCOMPARE(popups[1][0].toBool(), true);
        // Popups opened from the keyboard leave PopupFromMouse unset.
        QVERIFY(!e->PopupFromMouse);
    }

    void windowShortcutsWinOverBoundKeys_data()
    {
        QTest::addColumn<bool>("givenUp");
        QTest::addColumn<int>("triggered");
        QTest::addColumn<QString>("text");
        QTest::newRow("a window key is given up by the editor") << true << 1 << "ab";
        QTest::newRow("otherwise the editor's own binding runs") << false << 0 << "abab";
    }

    void windowShortcutsWinOverBoundKeys()
    {
        QFETCH(bool, givenUp);
        QMainWindow window;
        // The window takes ownership of the editor through setCentralWidget, so it is not deleted
        // here.
        auto* e = new TZunEdit;
        window.setCentralWidget(e);
        auto* action = new QAction(&window);
        // The window's action claims Ctrl+D, a key the editor also binds: with "ab" selected, its
        // own binding gives "abab".
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
        window.addAction(action);
        QSignalSpy triggered(action, &QAction::triggered);
        e->setText("ab");
        e->selectAll();
        // Listing the combination in setWindowKeys makes the editor give the key up, so the
        // window's action fires and the text stays "ab".
        if (givenUp)
            e->setWindowKeys({(Qt::CTRL | Qt::Key_D).toCombined()});
        window.show();
        window.activateWindow();
        // The window must be active for its shortcut to be seen at all; without this wait the
        // "given up" row could fail.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        e->setFocus();
        QTest::keyClick(e, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(triggered.size(), ZUN_DATA(int, triggered));
        QCOMPARE(e->text(), ZUN_DATA(QString, text));
    }

    void statusTexts()
    {
        auto e = editorFor("x.txt", "line one\nline two\nline three\nline four\nline five\n");
        QSignalSpy spy(e.get(), &TZunEdit::statusTextChanged);
        e->setCursorPosition(1, 3);
        e->procUpdateStatusLine();
        QCOMPARE(lastText(spy, 0), QStringLiteral("Line:2 - Col:4 Total:6"));

        // Row 3 column 5 to row 5 column 2, in either direction.
        e->setSelection(2, 4, 4, 1);
        e->procUpdateSelectionStatus();
        QCOMPARE(lastText(spy, 6), QStringLiteral("[2/-3] Selected"));
        e->setSelection(4, 1, 2, 4);
        e->procUpdateSelectionStatus();
        QCOMPARE(lastText(spy, 6), QStringLiteral("[2/-3] Selected"));
        // A caret move that clears the selection empties panel 6.
        QTest::keyClick(e.get(), Qt::Key_Right);
        QCOMPARE(lastText(spy, 6), QString());

        QInputMethodEvent composing;
        // A commit-only event is enough to mark the input method open and show "IME" in panel 2.
        composing.setCommitString(QStringLiteral("か"));
        QApplication::sendEvent(e.get(), &composing);
        QCOMPARE(lastText(spy, 2), QStringLiteral("IME"));
        QVERIFY(e->ImeOpen);
        // A plain typed key clears the IME panel again.
        QTest::keyClicks(e.get(), "a");
        QCOMPARE(lastText(spy, 2), QString());
    }

    // Columns: what happens in order ("type:" keys typed, else an input method's event as
    // sendInputMethod takes it), and the text after each Ctrl+Z until nothing is left.
    void inputMethodCommitsAreUndoSteps_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("undone");
        QTest::newRow("two commits")
            << QStringList{"commit:感じ", "commit:変換"} << QStringList{"感じ", ""};
        QTest::newRow("each composition replaced by its commit")
            << QStringList{"compose:かんじ", "commit:感じ", "compose:へんかん", "commit:変換"}
            << QStringList{"感じ", ""};
        QTest::newRow("a commit that starts the next composition")
            << QStringList{"compose:かんじ", "both:感じ|へん", "commit:変"}
            << QStringList{"感じ", ""};
        QTest::newRow("typed letters before and after a commit")
            << QStringList{"type:ab", "commit:感じ", "type:cd"} << QStringList{"ab感じ", "ab", ""};
        // Some input methods send plain letters as one-character commits: that is typing.
        QTest::newRow("ASCII letters committed one by one group as typing")
            << QStringList{"type:a", "commit:b", "commit:c"} << QStringList{""};
    }
    void inputMethodCommitsAreUndoSteps()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, undone);
        auto e = editorFor("x.txt", "");
        QString expected;
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("type:")))
                QTest::keyClicks(e.get(), step.mid(5));
            else
                sendInputMethod(e.get(), step);
            // Compositions add nothing; a "both" step adds only the part before "|", so the third
            // row ends as "感じ変" and two undos empty it.
            if (!step.startsWith(QLatin1String("compose:")))
                expected += step.section(u':', 1).section(u'|', 0, 0);
        }
        QCOMPARE(e->text(), expected);
        for (const QString& text : undone) {
            e->undo();
            QCOMPARE(e->text(), text);
        }
        // No undo may be left, so the rows list every undo step there is.
        QVERIFY(!e->isUndoAvailable());
    }

    // The input method's segments are drawn apart: the one being converted as a box under
    // the text, the others as lines under it, in the text colour of each colour set.
    void inputMethodSegmentsAreStyled()
    {
        auto e = editorFor("x.txt", "");
        const auto get = [&e](int message, int indicator) {
            return e->SendScintilla(message, indicator);
        };
        QCOMPARE(get(Sci::SCI_INDICGETSTYLE, Sci::INDIC_IME), long(Sci::INDIC_COMPOSITIONTHIN));
        QCOMPARE(get(Sci::SCI_INDICGETSTYLE, Sci::INDIC_IME + 1), long(Sci::INDIC_STRAIGHTBOX));
        QCOMPARE(get(Sci::SCI_INDICGETSTYLE, Sci::INDIC_IME + 2), long(Sci::INDIC_DASH));
        QCOMPARE(get(Sci::SCI_INDICGETSTYLE, Sci::INDIC_IME_MAX), long(Sci::INDIC_DOTS));
        QCOMPARE(get(Sci::SCI_INDICGETUNDER, Sci::INDIC_IME + 1), 1L);
        const long alpha = get(Sci::SCI_INDICGETALPHA, Sci::INDIC_IME + 1);
        // The box must be partly see-through: an alpha above 0 and below 128.
        QVERIFY2(alpha > 0 && alpha < 128, qPrintable(QString::number(alpha)));
        // Each built-in colour set, from the default up to 6, is applied in turn.
        for (int set = kDefaultColourSet; set <= 6; ++set) {
            const ColourRecord& colours = builtinColourSet(set);
            e->applyColours(colours);
            const quint32 rgb = colourRgb(colour(colours, ColourKey::EditTextGen));
            // Scintilla keeps colours as 0xBBGGRR.
            const long bgr = long((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
            for (int i = Sci::INDIC_IME; i <= Sci::INDIC_IME_MAX; ++i)
                QCOMPARE(get(Sci::SCI_INDICGETFORE, i), bgr);
        }

        // きょう is the target (the input method gives it a background), は the rest.
        QTextCharFormat target;
        target.setBackground(Qt::blue);
        QTextCharFormat rest;
        rest.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        const QString composed = QStringLiteral("きょうは");
        // Characters 0 to 2 are the target, character 3 the rest, and the caret sits after the
        // target.
        QInputMethodEvent event(composed, {{QInputMethodEvent::TextFormat, 0, 3, target},
                                           {QInputMethodEvent::TextFormat, 3, 1, rest},
                                           {QInputMethodEvent::Cursor, 3, 1}});
        QApplication::sendEvent(e.get(), &event);
        const auto on = [&e](int indicator, long position) {
            return e->SendScintilla(Sci::SCI_INDICATORVALUEAT, indicator, position) != 0;
        };
        // "ょ" starts at byte 3, since き takes three bytes; the target gets the straight box of
        // INDIC_IME + 1.
        QVERIFY(on(Sci::INDIC_IME + 1, positionOf(composed, "ょ")));
        QVERIFY(!on(Sci::INDIC_IME + 1, positionOf(composed, "は")));
        // "は" at byte 9 gets only the thin line of INDIC_IME.
        QVERIFY(on(Sci::INDIC_IME, positionOf(composed, "は")));
    }

    void columnPasteLeavesTheCaret()
    {
        auto e = editorFor("x.txt", "abcd\nefgh\nijkl\n");
        // Up and down keep the caret's x in pixels, which needs a laid-out view.
        e->resize(400, 300);
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e.get()));
        e->setCaretAndTop(1, 2, 1);
        const auto column = Qt::ShiftModifier | Qt::AltModifier;
        QTest::keyClick(e.get(), Qt::Key_Down, column);
        QTest::keyClick(e.get(), Qt::Key_Down, column);
        // Two downs and one right with Shift+Alt select the column "b", "f", "j".
        QTest::keyClick(e.get(), Qt::Key_Right, column);
        QVERIFY(e->ColumnPasteMode);
        QVERIFY(e->CommandDispatcher(TZunEdit::cmCopy));
        e->setCursorPosition(0, 4);
        QVERIFY(e->CommandDispatcher(TZunEdit::cmPaste));
        QCOMPARE(e->text(), QStringLiteral("abcdb\nefghf\nijklj\n"));
        QCOMPARE(e->caretLine(), 1);
        QCOMPARE(e->caretColumn(), 5);
        QCOMPARE(e->LastLineText, QApplication::clipboard()->text());

        // A stream selection ends the column mode: the caret follows the pasted text.
        e->setCursorPosition(2, 0);
        QTest::keyClick(e.get(), Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(!e->ColumnPasteMode);
        e->CommandDispatcher(TZunEdit::cmCopy);
        e->setCursorPosition(0, 0);
        e->CommandDispatcher(TZunEdit::cmPaste);
        QCOMPARE(e->caretColumn(), 2);
    }

    void changeMarksMoveWithTheirLines()
    {
        auto e = editorFor("x.txt", "a\nb\nc\n");
        QVERIFY(e->changedLines(false).isEmpty());
        e->setCursorPosition(1, 1);
        QTest::keyClicks(e.get(), "x");
        // changedLines(true) lists unsaved changes by 0-based line; changedLines(false) also keeps
        // the lines already saved.
        QCOMPARE(e->changedLines(true), QList<int>{1});
        e->markChangedLinesSaved();
        QVERIFY(e->changedLines(true).isEmpty());
        QCOMPARE(e->changedLines(false), QList<int>{1});
        // A line inserted above: only the new line is changed, the saved mark moves down.
        e->setCursorPosition(0, 0);
        QTest::keyClick(e.get(), Qt::Key_Return);
        QCOMPARE(e->changedLines(true), QList<int>{0});
        QCOMPARE(e->changedLines(false), (QList<int>{0, 2}));
        // setText replaces the text and drops every mark.
        e->setText("new");
        QVERIFY(e->changedLines(false).isEmpty());
    }

    // A new text comes without the marks of the old one, wherever they were.
    void loadingDropsChangeMarks()
    {
        auto e = editorFor("x.txt", "a\nb\nc\n");
        for (const int line : {0, 2}) {
            e->setCursorPosition(line, 1);
            QTest::keyClicks(e.get(), "x");
        }
        e->markChangedLinesSaved();
        e->setCursorPosition(3, 0);
        QTest::keyClicks(e.get(), "y");
        QCOMPARE(e->changedLines(false), (QList<int>{0, 2, 3}));
        e->loadUtf8(QByteArray("1\n2\n3\n4\n5\n"));
        QVERIFY(e->changedLines(false).isEmpty());
        e->setCursorPosition(4, 0);
        QTest::keyClicks(e.get(), "z");
        // Only the line typed on after loading is marked, so no old mark came back.
        QCOMPARE(e->changedLines(true), QList<int>{4});
    }

    void wordAtCaretHighlight()
    {
        const QString text = QStringLiteral("int count;\ncount = count + 1; /* count */ int\n");
        auto e = editorFor("x.c", text);
        e->setCursorPosition(1, 2);
        e->toggleWordHighlight();
        QVERIFY(e->WordHighlightOn);
        QCOMPARE(e->caretColumn(), 6); // the end of the word, nothing selected
        QVERIFY(!e->hasSelectedText());
        e->SendScintilla(Sci::SCI_COLOURISE, 0L, -1L);
        // Occurrences 0 and 2 are code and take the Constant style.
        QCOMPARE(styleAt(*e, positionOf(text, "count", 0)), int(Attribute::Constant));
        QCOMPARE(styleAt(*e, positionOf(text, "count", 2)), int(Attribute::Constant));
        // The occurrence inside the block comment keeps the Comment style.
        QCOMPARE(styleAt(*e, positionOf(text, "count", 3)), int(Attribute::Comment));
        e->toggleWordHighlight();
        e->SendScintilla(Sci::SCI_COLOURISE, 0L, -1L);
        // Toggling again takes the highlight off: the word is an Identifier once more.
        QCOMPARE(styleAt(*e, positionOf(text, "count", 0)), int(Attribute::Identifier));

        // A system keyword keeps its keyword style.
        e->setCursorPosition(0, 1);
        e->toggleWordHighlight();
        e->SendScintilla(Sci::SCI_COLOURISE, 0L, -1L);
        QCOMPARE(styleAt(*e, positionOf(text, "int", 1)), int(Attribute::ReservedWord));
    }

    void trailingBlanksGoWhenTheEditedLineIsLeft()
    {
        auto e = editorFor("x.txt", "a  \nb\n");
        e->setCursorPosition(0, 1);
        QTest::keyClick(e.get(), Qt::Key_Down);
        // Leaving a line that was not edited keeps its trailing blanks.
        QCOMPARE(e->text(), QStringLiteral("a  \nb\n")); // untouched lines keep them
        e->setCursorPosition(1, 1);
        QTest::keyClicks(e.get(), "  ");
        QCOMPARE(e->text(), QStringLiteral("a  \nb  \n"));
        QTest::keyClick(e.get(), Qt::Key_Up);
        QCOMPARE(e->text(), QStringLiteral("a  \nb\n"));
    }

    // The edited line is remembered where it was last seen: lines that come or go above it
    // while the caret is elsewhere must not make the trim miss it or hit another line.
    void trailingBlanksFollowTheEditedLine_data()
    {
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("added");
        QTest::newRow("a few lines removed above") << 3 << 0;
        QTest::newRow("a few lines added above") << 0 << 5;
        QTest::newRow("more lines added above than are looked at nearby") << 0 << 300;
        QTest::newRow("more lines removed above than are looked at nearby") << 150 << 0;
    }

    void trailingBlanksFollowTheEditedLine()
    {
        QFETCH(int, removed);
        QFETCH(int, added);
        const QString above = QStringLiteral("x  \n").repeated(200);
        auto e = editorFor("x.txt", above + QStringLiteral("b\nc\n"));
        e->setCursorPosition(200, 1);
        QTest::keyClicks(e.get(), "  ");
        const QByteArray more = QByteArray("y  \n").repeated(added);
        // removed * 4 bytes from the start are exactly that many whole lines.
        e->SendScintilla(Sci::SCI_DELETERANGE, 0L, long(removed * 4));
        e->SendScintilla(Sci::SCI_INSERTTEXT, 0UL, more.constData());
        const int line = 200 - removed + added;
        // Column 3 is after "b  ", so the caret is back on the edited line before the caret leaves
        // it.
        e->setCursorPosition(line, 3);
        QTest::keyClick(e.get(), Qt::Key_Down);
        // Only the "b" line loses its blanks; every "x  " and "y  " line keeps them.
        QCOMPARE(e->text(), QString::fromUtf8(more) + QStringLiteral("x  \n").repeated(200 - removed) +
                                QStringLiteral("b\nc\n"));
    }
};

ZUN_TEST(TestZunEdit)
#include "tst_editor.moc"
