/*
 * Tests the command that re-reads the open file in a named encoding: a page opened from given
 * bytes is reopened through menuFileReopenEncodingClick with an index into ReopenEncodingChoices,
 * which choiceOf finds from a short name. Message boxes go through m_boxes: asked records each
 * request, answers supplies the replies in order. The checks cover the decoded text, the encoding
 * shown in the status bar, the saved state and a byte-identical save. They also cover the question
 * before unsaved edits are dropped, the menu's check marks and enabled state, and a file deleted
 * before reopening.
 */
#include "app/ui/zunMainForm.h"
#include "documents/core/encoding.h"
#include "editor/ui/zunEditPage.h"
#include "tools/core/windowparts.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zunmessages.h"
#include "zuntest.h"

#include <QMenu>

using namespace Zun;

namespace {
// Linear search comparing C strings with qstrcmp; an unknown name gives -1, which is passed as it
// is to the menu handler.
int choiceOf(const char* shortName)
{
    for (int i = 0; i < int(ReopenEncodingChoices.size()); ++i)
        if (qstrcmp(ReopenEncodingChoices[i].shortName, shortName) == 0)
            return i;
    return -1;
}
} // namespace

class TestReopenEncoding : public QObject {
    Q_OBJECT
private:
    ZunTest::MessageBoxes m_boxes;
    // Binds to m_boxes' own lists; m_boxes is declared first, so it is constructed before these
    // references bind to it.
    QList<MessageRequest>& m_asked = m_boxes.asked;
    QList<QMessageBox::StandardButton>& m_answers = m_boxes.answers;

private slots:
    // Runs before every test function and every data row, so requests and unused answers from one
    // row never reach the next.
    void init() { m_boxes.clear(); }

    // Bytes the guess reads otherwise (short, or ambiguous) read right once the encoding
    // is named; the status bar says which, and an unchanged save gives the same bytes.
    void readsTheFileInTheChosenEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("choice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::newRow("half-width katakana in Shift_JIS")
            << QByteArray("\xB1\xB2\xB3") << QByteArray("cp932") << "ｱｲｳ"
            << "CP932";
        QTest::newRow("two kanji in EUC-JP")
            << QByteArray("\xC6\xFC\xCB\xDC") << QByteArray("eucjp") << "日本"
            << "EUC-JP";
        QTest::newRow("ISO-2022-JP")
            << QByteArray("\x1b$BF|K\\\x1b(B") << QByteArray("iso2022jp") << "日本"
            << "ISO-2022-JP";
        // The length is given because the const char* constructor would stop at the first zero
        // byte, leaving an empty array.
        QTest::newRow("UTF-16BE without mark")
            << QByteArray("\0a\0b", 4) << QByteArray("utf16be") << "ab"
            << "UTF-16BE";
        // Latin-1 maps each byte to one character, so the two bytes become the two characters of
        // the expected text.
        QTest::newRow("UTF-8 read as Latin-1")
            << QByteArray("\xC3\xA9") << QByteArray("iso88591") << "Ã©"
            << "ISO88591";
    }
    void readsTheFileInTheChosenEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, choice);
        ZunTest::OpenedPage page;
        QVERIFY(page.open("f.txt", bytes));
        page.form->menuFileReopenEncodingClick(choiceOf(choice.constData()));
        // A page without edits is reopened without asking anything.
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(page.edit->text(), ZUN_DATA(QString, text));
        QCOMPARE(page.form->procGetStatusBarString(StatusPanel::Encoding),
                 ZUN_DATA(QString, status));
        // The reopened page counts as saved, so the save below writes the text back in the chosen
        // encoding.
        QVERIFY(page.form->funcEditObjectSaved());
        page.form->menuFileSaveClick();
        // The unchanged text must encode back to exactly the bytes that were read.
        QCOMPARE(page.inst.read("f.txt"), bytes);
    }

    // Unsaved edits go only after a Yes.
    void asksBeforeDroppingEdits_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QString>("text");
        // The No branch compares against "typed" followed by the text read at opening, not against
        // this column.
        QTest::newRow("No keeps the edits") << QMessageBox::No << "typed\xB1";
        QTest::newRow("Yes reads the file") << QMessageBox::Yes << "ｱ";
    }
    void asksBeforeDroppingEdits()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        ZunTest::OpenedPage page;
        QVERIFY(page.open("f.txt", "\xB1"));
        const QString before = page.edit->text();
        // The caret goes to the start so that "typed" lands before the original text, as the No
        // branch expects.
        page.edit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTSTART);
        page.edit->insert("typed");
        // The answer is queued before the click, since the box takes its reply from this list when
        // it is shown.
        m_answers << answer;
        page.form->menuFileReopenEncodingClick(choiceOf("cp932"));
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked.first().text.contains(QStringLiteral("変更を破棄")));
        if (answer == QMessageBox::No) {
            QCOMPARE(page.edit->text(), QStringLiteral("typed") + before);
            QVERIFY(!page.form->funcEditObjectSaved());
        } else {
            QCOMPARE(page.edit->text(), ZUN_DATA(QString, text));
            QVERIFY(page.form->funcEditObjectSaved());
        }
    }

    // Every encoding a file can be read in; a page without a file has nothing to read.
    void menuOffersEveryReadableEncoding()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("f.txt", "\xC6\xFC\xCB\xDC"));
        QMenu* menu = page.form->popupMenu("menuFileReopenEncoding");
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("エンコード指定で開き直す(&W)"));
        QCOMPARE(menu->actions().size(), int(ReopenEncodingChoices.size()));
        // Reopening as EUC-JP first makes that the only choice to be checked when the menu
        // refreshes.
        page.form->menuFileReopenEncodingClick(choiceOf("eucjp"));
        // Emitting aboutToShow makes the menu update its checks and enabled states without being
        // displayed.
        emit menu->aboutToShow();
        QStringList checked;
        for (QAction* a : menu->actions()) {
            QVERIFY(a->isEnabled());
            if (a->isChecked())
                checked << a->text();
        }
        QCOMPARE(checked, QStringList{"EUC-JP"});

        // A new page has no file behind it, so every choice is disabled and the click below
        // neither asks nor reads.
        page.form->procNewFile();
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            QVERIFY(!a->isEnabled());
        page.form->menuFileReopenEncodingClick(choiceOf("cp932")); // does nothing
        QVERIFY(m_asked.isEmpty());
    }

    void vanishedFileIsReported()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("f.txt", "text"));
        // The file is removed after opening, so the reopen fails, reports it in one box and leaves
        // the text as it was.
        QFile::remove(page.inst.path("f.txt"));
        page.form->menuFileReopenEncodingClick(choiceOf("cp932"));
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked.first().text.startsWith(QStringLiteral("ファイルを開けませんでした。")));
        QCOMPARE(page.edit->text(), QStringLiteral("text"));
    }
};

ZUN_TEST(TestReopenEncoding)
#include "tst_reopenencoding.moc"
