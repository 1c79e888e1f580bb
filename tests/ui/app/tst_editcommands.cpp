// Edit menu commands on a real document: each changes the text as its transform says and
// is undone in one step.
#include "app/ui/zunMainForm.h"
#include "editor/ui/zunEditPage.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zuntest.h"

#include <QAction>
#include <QRegularExpression>

using namespace Zun;

class TestEditCommands : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        setMessageHook([](const MessageRequest& m) {
            return m.buttons & QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::No;
        });
    }
    void cleanup() { setMessageHook({}); }

    // Columns: the command, the text, the selection (first line, index, last line, index;
    // -1: none), and the text afterwards.
    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper") << "menuEditConvertToUpper" << "abc абв x\n" << QList<int>{0, 0, 0, 8}
                               << "ABC АБВ x\n";
        QTest::newRow("lower") << "menuEditConvertToLower" << "ABCDEFGHI\n" << QList<int>{0, 0, 0, 3}
                               << "abcDEFGHI\n";
        QTest::newRow("full width") << "menuEditConvertToZen" << "ab ｶﾞ\n" << QList<int>{0, 0, 0, 5}
                                    << "ａｂ　ガ\n";
        QTest::newRow("half width") << "menuEditConvertToHan" << "ＡＢガー\n" << QList<int>{0, 0, 0, 4}
                                    << "ABｶﾞ-\n";
        QTest::newRow("katakana") << "menuEditConvertToKata" << "aあいう\n" << QList<int>{0, 0, 0, 4}
                                  << "aアイウ\n";
        QTest::newRow("hiragana") << "menuEditConvertToHira" << "カナ\n" << QList<int>{0, 0, 0, 2}
                                  << "かな\n";
        QTest::newRow("sort ascending") << "menuEditSortAscend" << "pear\nApple\n\nfig\nend"
                                        << QList<int>{0, 0, 4, 0} << "Apple\nfig\npear\nend";
        QTest::newRow("sort descending") << "menuEditSortDescend" << "b\na\nc\n"
                                         << QList<int>{0, 0, 3, 0} << "c\nb\na\n";
        QTest::newRow("sort needs three rows") << "menuEditSortAscend" << "b\na\n"
                                               << QList<int>{0, 0, 1, 1} << "b\na\n";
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
        ZunTest::Installation inst;
        inst.write("a.txt", text.toUtf8());
        inst.write("cfg/zunforo.zus", "[sentence]\r\n0=(c);\r\n");
        auto form = inst.start();
        ZunTest::showActive(form.get());
        QVERIFY(form->procOpenFile(inst.path("a.txt")));
        form->procRefresh();
        TZunEdit* edit = form->FocusedEdit;
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->setSelection(selection[0], selection[1], selection[2], selection[3]);
        form->menuAction(command)->trigger();
        QCOMPARE(edit->text(), ZUN_DATA(QString, expected));
        if (edit->text() != text) {
            edit->undo();
            QCOMPARE(edit->text(), text);
        }
    }

    // The whole text converted, then saved at once.
    void tabsAndSpacesAreSavedAtOnce()
    {
        ZunTest::Installation inst;
        inst.write("t.c", "\tint x;\n\t\ty;\n");
        auto form = inst.start();
        ZunTest::showActive(form.get());
        QVERIFY(form->procOpenFile(inst.path("t.c")));
        form->procRefresh();
        form->FocusedEdit->setFocus();
        QTRY_VERIFY(form->FocusedEdit->hasFocus());
        form->menuAction("menuEditConvertTabToSpace2")->trigger();
        QCOMPARE(inst.read("t.c"), QByteArray("  int x;\n    y;\n"));
        form->menuAction("menuEditConvertSpace4ToTab")->trigger();
        QCOMPARE(inst.read("t.c"), QByteArray("  int x;\n\ty;\n"));
        form->FocusedEdit->undo();
        QCOMPARE(form->FocusedEdit->text(), QStringLiteral("  int x;\n    y;\n"));
    }

    void dateAndDuplicateLine()
    {
        ZunTest::Installation inst;
        inst.write("d.txt", "one\ntwo\n");
        auto form = inst.start();
        ZunTest::showActive(form.get());
        QVERIFY(form->procOpenFile(inst.path("d.txt")));
        form->procRefresh();
        TZunEdit* edit = form->FocusedEdit;
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->setCursorPosition(1, 1);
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
