// Find and replace in a document: the window's commands with the dialog's texts and
// options, and the dialog's own checks.
#include "app/ui/zunMainForm.h"
#include "search/ui/zunFindReplaceForm.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zuntest.h"

#include <QComboBox>
#include <QPushButton>

using namespace Zun;

class TestFindReplace : public QObject {
    Q_OBJECT
private:
    QStringList m_messages;

private slots:
    void init()
    {
        m_messages.clear();
        setMessageHook([this](const MessageRequest& m) {
            m_messages << m.caption + "|" + m.text;
            return QMessageBox::Ok;
        });
    }
    void cleanup() { setMessageHook({}); }

    // Forward finds walk the matches, then say the end was reached and start over.
    void findWalksAndWraps()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("a.txt", "値 x\n検索 and 検索\n"));
        TForm4FindReplace* d = page.form->Form4FindReplace;
        d->FindWord = QStringLiteral("検索");
        page.edit->setCursorPosition(0, 0);
        page.form->menuSearchNextClick();
        QCOMPARE(page.edit->selectedText(), QStringLiteral("検索"));
        int line = 0, index = 0;
        page.edit->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        page.form->menuSearchNextClick();
        page.edit->getCursorPosition(&line, &index);
        QCOMPARE(index, 9); // after the second one: columns count characters
        QVERIFY(page.form->procGetStatusBarString(6).isEmpty());
        page.form->menuSearchNextClick();
        QCOMPARE(page.form->procGetStatusBarString(6), QStringLiteral("ファイルの末尾まで検索しました。"));
        QCOMPARE(page.edit->caretLine(), 1);
        page.form->menuSearchNextClick();
        QCOMPARE(page.edit->selectedText(), QStringLiteral("検索"));
        // Backward from there: nothing before the first match.
        page.form->menuSearchPreviewClick();
        QCOMPARE(page.form->procGetStatusBarString(6), QStringLiteral("ファイルの末尾まで検索しました。"));
    }

    void emptyMatchesMoveOnAndBadPatternsAreSaid()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("a.txt", "ab\n"));
        TForm4FindReplace* d = page.form->Form4FindReplace;
        d->OptRegExp = true;
        d->FindWord = QStringLiteral("^");
        page.edit->setCursorPosition(0, 0);
        page.form->menuSearchNextClick();
        page.form->menuSearchNextClick();
        // Never stuck at the same place.
        QCOMPARE(page.form->procGetStatusBarString(6), QStringLiteral("ファイルの末尾まで検索しました。"));
        d->FindWord = QStringLiteral("a(");
        page.form->menuSearchNextClick();
        QCOMPARE(m_messages, QStringList{"検索|パラメータに誤りがあります"});
        d->ReplaceWord = QStringLiteral("x");
        page.form->procOnReplaceAll();
        QCOMPARE(page.edit->text(), QStringLiteral("ab\n"));
        QCOMPARE(m_messages.size(), 2);
    }

    void replaceAll_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<bool>("regExp");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("status");
        QTest::newRow("whole file") << 0 << "a" << "xyz" << false << "xyz-xyz\nxyz\n" << "3件置換しました。";
        QTest::newRow("from the caret on") << 1 << "a" << "xyz" << false << "a-xyz\nxyz\n" << "2件置換しました。";
        QTest::newRow("groups") << 0 << "(a)-(a)" << "$2+$1" << true << "a+a\na\n" << "1件置換しました。";
        QTest::newRow("a missing group") << 0 << "(a)" << "$2" << true << "a-a\na\n" << "";
        QTest::newRow("nothing matched") << 0 << "zz" << "y" << false << "a-a\na\n" << "0件置換しました。";
    }
    void replaceAll()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("r.txt", "a-a\na\n"));
        TForm4FindReplace* d = page.form->Form4FindReplace;
        d->FindWord = ZUN_DATA(QString, find);
        d->ReplaceWord = ZUN_DATA(QString, replace);
        d->OptRegExp = ZUN_DATA(bool, regExp);
        d->ReplaceArea = ZUN_DATA(int, area);
        page.edit->setCursorPosition(0, 1);
        page.form->procOnReplaceAll();
        QCOMPARE(page.edit->text(), ZUN_DATA(QString, expected));
        QCOMPARE(page.form->procGetStatusBarString(6), ZUN_DATA(QString, status));
        if (page.edit->text() != QStringLiteral("a-a\na\n")) {
            page.edit->undo();
            QCOMPARE(page.edit->text(), QStringLiteral("a-a\na\n"));
        }
    }

    void replaceOneThenFindsTheNext()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("r.txt", "cat cat cat\n"));
        TForm4FindReplace* d = page.form->Form4FindReplace;
        d->FindWord = QStringLiteral("cat");
        d->ReplaceWord = QStringLiteral("dog");
        page.edit->setCursorPosition(0, 0);
        page.form->menuSearchNextClick();
        page.form->procOnReplace();
        QCOMPARE(page.edit->text(), QStringLiteral("dog cat cat\n"));
        QCOMPARE(page.edit->selectedText(), QStringLiteral("cat"));
        QCOMPARE(page.form->procGetStatusBarString(6), QStringLiteral("1件置換しました。"));
    }

    // The dialog: texts are checked first; find mode closes after a find, replace stays.
    void dialogModes()
    {
        TForm4FindReplace d;
        int finds = 0;
        connect(&d, &TForm4FindReplace::findRequested, this, [&finds] { ++finds; });
        d.procSetupFind(QString());
        d.open();
        d.ComboBoxFind->setEditText(QString());
        d.ButtonFind->click();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].endsWith("|検索単語を入力して下さい。"));
        QCOMPARE(finds, 0);
        d.ComboBoxFind->setEditText("word");
        d.ButtonFind->click();
        QCOMPARE(finds, 1);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.ComboBoxFind->itemText(0), QStringLiteral("word"));

        d.procSetupReplace(QStringLiteral("WORD"));
        d.open();
        // Another letter case is no second history entry.
        QCOMPARE(d.ComboBoxFind->count(), 1);
        d.ButtonFind->click();
        QCOMPARE(finds, 2);
        QVERIFY(d.isVisible());
        m_messages.clear();
        d.ButtonReplace->click();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].endsWith("|置換単語を入力して下さい。"));
        d.ButtonClose->click();
        QCOMPARE(d.DialogMode, int(TForm4FindReplace::Closed));
    }
};

ZUN_TEST(TestFindReplace)
#include "tst_findreplace.moc"
