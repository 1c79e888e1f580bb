// The output lists in the window: the clipboard history fed by copies, the line actions,
// the search results opening their file, the copy commands and Ctrl+Tab.
#include "app/ui/zunMainForm.h"
#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "tools/ui/zunListBox.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zunmessages.h"
#include "zunpages.h"
#include "zuntest.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTabWidget>

using namespace Zun;

namespace {
// A text page and the two output lists of its window.
struct Window : ZunTest::OpenedPage {
    TZunListBox* clip = nullptr;
    TZunListBox* results = nullptr;
    bool open(const QByteArray& text)
    {
        if (!OpenedPage::open("a.txt", text))
            return false;
        clip = form->findChild<TZunListBox*>("ListBoxZunClipHistory");
        results = form->findChild<TZunListBox*>("ListBoxZunSearchResult");
        return clip && results;
    }
};
} // namespace

class TestOutputLists : public QObject {
    Q_OBJECT
private:
    ZunTest::MessageBoxes m_boxes{ZunTest::firstOffered({QMessageBox::Ok}, QMessageBox::Yes)};
    QStringList& m_messages = m_boxes.log;

private slots:
    void init() { m_boxes.clear(); }

    void copiesFeedTheClipboardHistory()
    {
        Window w;
        QVERIFY(w.open("Alpha beta\n"));
        w.edit->setSelection(0, 0, 0, 5);
        w.form->menuAction("menuEditCopy")->trigger();
        w.edit->setSelection(0, 6, 0, 10);
        w.form->menuAction("menuEditCopy")->trigger();
        w.edit->setSelection(0, 0, 0, 5);
        w.form->menuAction("menuEditCopy")->trigger();
        w.form->procAddRecentClip("ALPHA");
        QCOMPARE(w.clip->lines(), (QStringList{"beta", "Alpha"}));

        // Enter on a line replaces the editor's selection, the caret at its start.
        w.form->menuViewOutputClick();
        w.form->findChild<QTabWidget*>("PageControlZunOutPut")->setCurrentIndex(1);
        w.clip->setFocus();
        QTRY_VERIFY(w.clip->hasFocus());
        w.clip->setCaretLine(0);
        w.edit->setSelection(0, 0, 0, 5);
        QTest::keyClick(w.clip, Qt::Key_Return);
        QCOMPARE(w.edit->text(), QStringLiteral("beta beta\n"));
        QCOMPARE(w.edit->caretColumn(), 1);
        w.edit->undo();
        QCOMPARE(w.edit->text(), QStringLiteral("Alpha beta\n"));
        // Ctrl+Tab goes to the search list and back.
        QTest::keyClick(w.clip, Qt::Key_Tab, Qt::ControlModifier);
        QTRY_VERIFY(w.results->hasFocus());
        QTest::keyClick(w.results, Qt::Key_Tab, Qt::ControlModifier);
        QTRY_VERIFY(w.clip->hasFocus());
        // The copy commands leave the clipboard list alone.
        QApplication::clipboard()->setText("before");
        w.form->popMenuOutputCopyAllClick();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    }

    // The caret of an output list is 4 pixels wide: the line it is on must be easy to see.
    void listsShowAWideCaret()
    {
        Window w;
        QVERIFY(w.open("text\n"));
        const auto lists = w.form->findChildren<TZunListBox*>();
        QVERIFY(lists.contains(w.clip) && lists.contains(w.results));
        for (const TZunListBox* list : lists)
            QCOMPARE(list->cursorWidth(), 4);
    }

    // A run's lines come in pieces of whole lines; a line said early is corrected in place,
    // the caret staying on the line it was on.
    void resultPaneTakesPiecesAndCorrections()
    {
        Window w;
        QVERIFY(w.open("text\n"));
        TZunListBox* pane = w.results;
        pane->clear();
        pane->addLinePieces({"title\ncount : 1\n", "a (1,1):x\n"});
        pane->addLinePieces({});
        pane->addLinePieces({"b (2,1):y\n"});
        QCOMPARE(pane->lines(), (QStringList{"title", "count : 1", "a (1,1):x", "b (2,1):y"}));
        pane->setCaretLine(2);
        pane->setLineText(1, "count : 12345");
        QCOMPARE(pane->lines(), (QStringList{"title", "count : 12345", "a (1,1):x", "b (2,1):y"}));
        QCOMPARE(pane->caretLine(), 2);
        pane->setLineText(9, "beyond the end");
        QCOMPARE(pane->lineCount(), 4);
    }

    // Columns: the caret line of the result list; what happens: the file and caret
    // (line, column) opened, or nothing, or the message.
    void searchResults_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("caretLine");
        QTest::addColumn<bool>("message");
        QTest::newRow("a result") << 1 << 2 << false;
        QTest::newRow("the header") << 0 << 0 << false;
        QTest::newRow("a message inside the block") << 2 << 0 << false;
        QTest::newRow("a missing file") << 3 << 0 << true;
        QTest::newRow("after the block") << 4 << 0 << false;
    }
    void searchResults()
    {
        QFETCH(int, line);
        Window w;
        QVERIFY(w.open("x\n"));
        // A folder and a name with the characters that used to split result lines.
        QVERIFY(QDir().mkpath(w.inst.path("dir (1)")));
        w.inst.write("dir (1)/b,c.txt", "one\n\tあい検索x\n");
        const QString found = w.inst.path("dir (1)/b,c.txt");
        w.results->setLines({"ディレクトリ検索 : 検索", found + " (2,4):\tあい検索x",
                             "2 件見つかりました", w.inst.path("gone.txt") + " (1,1):x",
                             found + " (1,1):one"});
        w.results->ResultFirstLine = 1;
        w.results->ResultLastLine = 3;
        w.results->ResultMatchLength = 2; // "検索"
        const int pages = w.form->editPages()->count();
        w.form->menuViewOutputClick();
        w.results->setFocus();
        QTRY_VERIFY(w.results->hasFocus());
        w.results->setCaretLine(line);
        QTest::keyClick(w.results, Qt::Key_Return);
        QCOMPARE(!m_messages.isEmpty(), ZUN_DATA(bool, message));
        if (ZUN_DATA(int, caretLine) == 0) {
            QCOMPARE(w.form->editPages()->count(), pages);
            return;
        }
        QCOMPARE(w.form->editPages()->count(), pages + 1);
        w.form->procRefresh();
        QCOMPARE(ZunTest::focusedEdit(w.form)->FileName(), found);
        QCOMPARE(ZunTest::focusedEdit(w.form)->caretLine(), ZUN_DATA(int, caretLine));
        // The found text is selected: columns count characters, a tab one.
        QCOMPARE(ZunTest::focusedEdit(w.form)->selectedText(), QStringLiteral("検索"));
        QTRY_VERIFY(w.results->hasFocus());
        // The same result again activates the page instead of opening it twice.
        QTest::keyClick(w.results, Qt::Key_Return);
        QCOMPARE(w.form->editPages()->count(), pages + 1);
        // Copy line and copy all from the search list.
        w.form->popMenuOutputCopyLineClick();
        QCOMPARE(QApplication::clipboard()->text(), found + " (2,4):\tあい検索x");
    }
};

ZUN_TEST(TestOutputLists)
#include "tst_outputlists.moc"
