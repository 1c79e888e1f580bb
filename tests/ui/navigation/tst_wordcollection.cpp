// Completion words collected in the background: the first collection from the shown text or
// the keyword lists, then each line entered; the status texts; the editor idle afterwards.
#include "app/ui/zunMainForm.h"
#include "editor/ui/zunEditPage.h"
#include "editor/ui/zunWordList.h"
#include "editor/ui/zunWordListThread.h"
#include "navigation/core/completion.h"
#include "zuninstall.h"
#include "zuntest.h"

using namespace Zun;

class TestWordCollection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void sources_data()
    {
        QTest::addColumn<QString>("source"); // "wordcand" / "sel="
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("absent");
        QTest::newRow("shown text") << "0"
                                    << "alpha_1"
                                    << "return";
        QTest::newRow("system keywords, lower case") << "1"
                                                     << "return"
                                                     << "alpha_1";
        QTest::newRow("user and system keywords") << "3"
                                                  << "nullptr"
                                                  << "alpha_1";
    }
    void sources()
    {
        ZunTest::OpenedPage page;
        page.inst.writeConfig({{"wordcand", "sel=" + ZUN_DATA(QString, source) + ";"}});
        QVERIFY(page.open("a.c", "alpha_1 beta\ngamma(delta);\n"));
        TZunWordList* list = TZunWordList::of(page.edit);
        QTRY_VERIFY(list->CollectedWords.contains(ZUN_DATA(QString, present)));
        QVERIFY(!list->CollectedWords.contains(ZUN_DATA(QString, absent)));
        QTRY_COMPARE(page.form->procGetStatusBarString(6), QStringLiteral("単語取得終了"));
        QVERIFY(page.edit->ThreadIdle.load());
    }

    // The first collection of a long text says that it gets on: dots appear behind
    // "単語取得中" and move at each step until it is done.
    void firstCollectionShowsProgress()
    {
        TZunEdit edit;
        QString line;
        for (int i = 0; line.size() < 40000; ++i)
            line += QStringLiteral("word%1 ").arg(i);
        edit.setText(line + u'\n' + line + u'\n' + line + u'\n');
        QStringList shown;
        connect(TZunWordListThread::attach(&edit), &TZunWordListThread::statusText, this,
                [&shown](const QString& text) { shown << text; });
        QTRY_COMPARE_WITH_TIMEOUT(shown.value(shown.size() - 1), QStringLiteral("単語取得終了"),
                                  10000);
        QVERIFY2(shown.size() >= 3, qPrintable(shown.join(u'|')));
        for (int i = 0; i + 1 < shown.size(); ++i)
            QCOMPARE(shown[i], wordCollectionStatus(i));
        QVERIFY(TZunWordList::of(&edit)->CollectedWords.contains(QStringLiteral("word999")));
    }

    // A line entered later is collected on its own; a shown list is left alone meanwhile.
    void enteredLinesAreCollected()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("b.txt", "first words\n"));
        TZunEdit* edit = page.edit;
        TZunWordList* list = TZunWordList::of(edit);
        QTRY_VERIFY(list->CollectedWords.contains("first"));
        edit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        QTest::keyClicks(edit, "zebra9 yak");
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(edit->NeedCollect);
        QTRY_VERIFY(list->CollectedWords.contains("zebra9"));
        QVERIFY(list->CollectedWords.contains("yak"));
        QVERIFY(!edit->NeedCollect);
        QVERIFY(edit->ThreadIdle.load());
    }

    // An editor freed while its words are being collected: the worker holds its own copy
    // of the text, and nothing reaches the freed editor afterwards.
    void editorFreedDuringACollection()
    {
        auto* edit = new TZunEdit;
        edit->setText(QStringLiteral("seed\n"));
        TZunWordListThread::attach(edit);
        QTRY_VERIFY(TZunWordList::of(edit)->CollectedWords.contains("seed"));
        QString big;
        for (int i = 0; i < 400000; ++i)
            big += QStringLiteral("word%1 ").arg(i);
        edit->LastLineText = big;
        edit->NeedCollect = true;
        QTRY_VERIFY(!edit->ThreadIdle.load()); // the collection has started
        delete edit;
        QTest::qWait(500); // the worker ends and its result finds no editor
    }
};

ZUN_TEST(TestWordCollection)
#include "tst_wordcollection.moc"
