// The two input boxes driven by keys.
#include "tools/ui/zunInputBox.h"
#include "zuntest.h"

#include <QLineEdit>
#include <QPlainTextEdit>

class TestInputBoxes : public QObject {
    Q_OBJECT
private slots:
    void oneLineBox()
    {
        TForm7ZunInput box;
        box.setPrompt("行番号ジャンプ", "行番号", "12");
        box.open();
        QTRY_VERIFY(box.LabeledEditInput->hasFocus());
        QCOMPARE(box.LabeledEditInput->selectedText(), QStringLiteral("12"));
        QTest::keyClicks(box.LabeledEditInput, "34");
        QTest::keyClick(box.LabeledEditInput, Qt::Key_Return);
        QCOMPARE(box.result(), 1);
        QCOMPARE(box.Result, QStringLiteral("34"));

        box.open();
        QTRY_VERIFY(box.LabeledEditInput->hasFocus());
        QTest::keyClick(box.LabeledEditInput, Qt::Key_Escape);
        QVERIFY(box.result() != 1);
        QVERIFY(box.Result.isEmpty());
    }

    void multiLineBox()
    {
        TForm10ZunInputMulti box;
        box.FindText = QStringLiteral("old");
        box.open();
        QTRY_VERIFY(box.MemoFindString->hasFocus());
        QCOMPARE(box.MemoFindString->toPlainText(), QStringLiteral("old"));
        QTest::keyClick(box.MemoFindString, Qt::Key_End);
        QTest::keyClick(box.MemoFindString, Qt::Key_Return);
        QTest::keyClicks(box.MemoFindString, "line");
        QVERIFY(box.isVisible()); // a plain Enter is a line break
        QTest::keyClick(box.MemoFindString, Qt::Key_F6);
        QTRY_VERIFY(box.MemoReplaceString->hasFocus());
        QTest::keyClicks(box.MemoReplaceString, "new\tone");
        QTest::keyClick(box.MemoReplaceString, Qt::Key_F6);
        QTRY_VERIFY(box.MemoFindString->hasFocus());
        // Coming back to the window keeps what was typed.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&box, &activate);
        QCOMPARE(box.MemoFindString->toPlainText(), QStringLiteral("old\nline"));
        QTest::keyClick(box.MemoFindString, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(box.result(), 1);
        QCOMPARE(box.FindText, QStringLiteral("old\nline"));
        QCOMPARE(box.ReplaceText, QStringLiteral("new\tone"));
    }
};

ZUN_TEST(TestInputBoxes)
#include "tst_inputboxes.moc"
