// Completion end to end in the main window: Ctrl+Space, narrowing, insertion, used words
// first, Japanese text before the word, placement near the bottom.
#include "app/ui/zunMainForm.h"
#include "editor/ui/zunEditPage.h"
#include "editor/ui/zunWordList.h"
#include "zuninstall.h"
#include "zuntest.h"

using namespace Zun;

namespace {

QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// QTest types ASCII only: other text is inserted, the last two letters typed.
void typeOnNewLastLine(TZunEdit* edit, const QString& text)
{
    edit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClick(edit, Qt::Key_Return);
    edit->insert(text.chopped(2));
    edit->SendScintilla(QsciScintillaBase::SCI_LINEEND);
    QTest::keyClicks(edit, text.right(2));
}

} // namespace

class TestCompletionWidget : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void completeNarrowInsert_data()
    {
        QTest::addColumn<QString>("before"); // typed in front of the prefix
        QTest::newRow("plain line") << "";
        QTest::newRow("Japanese text before the word") << "日本語 ";
    }
    void completeNarrowInsert()
    {
        QFETCH(QString, before);
        ZunTest::OpenedPage page;
        QVERIFY(page.open("a.txt", "print printf private value\n"));
        TZunEdit* edit = page.edit;
        typeOnNewLastLine(edit, before + "pr");
        QTest::keyClick(edit, Qt::Key_Space, Qt::ControlModifier);
        TZunWordList* list = TZunWordList::of(edit);
        QTRY_VERIFY(list->isShown());
        // The shown lines hold the prefix too: it is a word of the text like the others.
        QCOMPARE(items(list), (QStringList{"print", "printf", "private", "pr"}));
        // The prefix is not left selected: the next letters narrow the list.
        QVERIFY(!edit->hasSelectedText());
        QTest::keyClicks(edit, "intf");
        QTRY_COMPARE(items(list), QStringList{"printf"});
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!list->isShown());
        const int last = edit->lines() - 1;
        QCOMPARE(edit->text(last), before + "printf");
        QCOMPARE(edit->caretColumn(), int((before + "printf").size()) + 1);
        QCOMPARE(list->UsedWords, QStringList{"printf"});

        // Used words come first the next time.
        typeOnNewLastLine(edit, "pr");
        QTest::keyClick(edit, Qt::Key_Space, Qt::ControlModifier);
        QTRY_VERIFY(list->isShown());
        QCOMPARE(items(list), (QStringList{"printf", "print", "private", "pr"}));
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!list->isShown());
        QCOMPARE(edit->text(edit->lines() - 1), QStringLiteral("pr"));
    }

    void placedAboveTheCaretNearTheBottom()
    {
        ZunTest::OpenedPage page;
        QByteArray text;
        for (int i = 0; i < 200; ++i)
            text += "word" + QByteArray::number(i) + "\n";
        QVERIFY(page.open("a.txt", text));
        TZunEdit* edit = page.edit;
        const int visible = int(edit->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
        edit->setCursorPosition(visible - 1, 2);
        QTest::keyClick(edit, Qt::Key_Space, Qt::ControlModifier);
        TZunWordList* list = TZunWordList::of(edit);
        QTRY_VERIFY(list->isShown());
        const long caret = edit->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        const int y =
            int(edit->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, caret));
        QCOMPARE(list->geometry().bottom() + 1, y);
    }
};

ZUN_TEST(TestCompletionWidget)
#include "tst_completionwidget.moc"
