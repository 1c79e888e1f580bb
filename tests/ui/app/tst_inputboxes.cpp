// The two input boxes driven by keys.
#include "search/ui/zunFindReplaceForm.h"
#include "search/ui/zunFindReplaceFormHex.h"
#include "tools/ui/zunInputBox.h"
#include "zuntest.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

// Each test drives a real box with key clicks or the clipboard, then reads back the focus, the
// dialog result and the text fields the box fills in.
class TestInputBoxes : public QObject {
    Q_OBJECT
private slots:
    void oneLineBox()
    {
        TForm7ZunInput box;
        box.setPrompt("行番号ジャンプ", "行番号", "12");
        box.open();
        QTRY_VERIFY(box.LabeledEditInput->hasFocus());
        // The starting text comes up selected, so the "34" typed next replaces it instead of being
        // appended.
        QCOMPARE(box.LabeledEditInput->selectedText(), QStringLiteral("12"));
        QTest::keyClicks(box.LabeledEditInput, "34");
        QTest::keyClick(box.LabeledEditInput, Qt::Key_Return);
        QCOMPARE(box.result(), 1);
        QCOMPARE(box.Result, QStringLiteral("34"));

        // The same object is opened again. Escape must give a result other than 1 and leave Result
        // empty, so the accepted "34" does not carry over into a cancelled run.
        box.open();
        QTRY_VERIFY(box.LabeledEditInput->hasFocus());
        QTest::keyClick(box.LabeledEditInput, Qt::Key_Escape);
        QVERIFY(box.result() != 1);
        QVERIFY(box.Result.isEmpty());
    }

    // A pasted text longer than a line edit keeps by default (32767 characters) arrives
    // whole in the boxes that ask for texts to find, replace or insert.
    void longPasteIsKept_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("one-line input box") << "input";
        QTest::newRow("find text") << "find";
        QTest::newRow("replace text") << "replace";
        QTest::newRow("binary find text") << "hexFind";
    }
    void longPasteIsKept()
    {
        QFETCH(QString, box);
        TForm7ZunInput input;
        TForm4FindReplace find;
        TForm9FindReplaceHex hexFind;
        // The row name picks the line edit. Any name other than the first three falls through to
        // the binary find box's combo.
        QLineEdit* edit = box == "input"     ? input.LabeledEditInput
                          : box == "find"    ? find.ComboBoxFind->lineEdit()
                          : box == "replace" ? find.ComboBoxReplace->lineEdit()
                                             : hexFind.ComboBoxFind->lineEdit();
        QString text;
        // Appends numbered parts until the text reaches at least 100000 characters. Because each
        // part differs, a dropped or repeated chunk changes the text even when its size matches.
        for (int i = 0; text.size() < 100000; ++i)
            text += QStringLiteral("%1、").arg(i);
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text().size(), text.size());
        QCOMPARE(edit->text(), text);
    }

    // Asked to open at a point (where the project tree was clicked), the box opens there,
    // moved back onto the screen where it would stick out.
    void oneLineBoxAtAPoint_data()
    {
        // A negative x is read as a marker for the available area's bottom-right corner, not as an
        // offset.
        QTest::addColumn<QPoint>("offset"); // from the screen's top-left
        // Whether the box's top-left must sit exactly on the point. The corner row only checks
        // that the box ends up inside the area.
        QTest::addColumn<bool>("exact");
        QTest::newRow("inside the screen") << QPoint(120, 90) << true;
        QTest::newRow("at the bottom-right corner") << QPoint(-1, -1) << false;
    }
    void oneLineBoxAtAPoint()
    {
        QFETCH(QPoint, offset);
        QFETCH(bool, exact);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint at = offset.x() < 0 ? area.bottomRight() : area.topLeft() + offset;
        QRect placed;
        // runInputBox blocks in its own event loop, so this zero-delay call runs inside it: it
        // records the modal box's frame and cancels it. If no modal box is found, placed stays
        // invalid and the validity check fails.
        QTimer::singleShot(0, this, [&placed] {
            auto* box = qobject_cast<TForm7ZunInput*>(QApplication::activeModalWidget());
            if (!box)
                return;
            placed = box->frameGeometry();
            box->ButtonInputCancel->click();
        });
        // The request carries a caption, a prompt, an empty starting text and the point.
        // Cancelling yields an empty result.
        const auto text = Zun::runInputBox(
            nullptr, {QStringLiteral("グループ作成"), QStringLiteral("フォルダ名"), {}, at});
        QVERIFY(!text);
        QVERIFY(placed.isValid());
        if (exact)
            QCOMPARE(placed.topLeft(), at);
        QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(placed.x())
                                                       .arg(placed.y())
                                                       .arg(placed.width())
                                                       .arg(placed.height())));
    }

    void multiLineBox()
    {
        TForm10ZunInputMulti box;
        box.FindText = QStringLiteral("old");
        box.open();
        QTRY_VERIFY(box.MemoFindString->hasFocus());
        QCOMPARE(box.MemoFindString->toPlainText(), QStringLiteral("old"));
        // End puts the caret after "old", so the Return that follows gives "old\nline" instead of
        // a break before the text.
        QTest::keyClick(box.MemoFindString, Qt::Key_End);
        QTest::keyClick(box.MemoFindString, Qt::Key_Return);
        QTest::keyClicks(box.MemoFindString, "line");
        QVERIFY(box.isVisible()); // a plain Enter is a line break
        // F6 moves the focus from one memo to the other, in either direction.
        QTest::keyClick(box.MemoFindString, Qt::Key_F6);
        QTRY_VERIFY(box.MemoReplaceString->hasFocus());
        // The tab goes into the text instead of moving the focus, as ReplaceText shows at the end.
        QTest::keyClicks(box.MemoReplaceString, "new\tone");
        QTest::keyClick(box.MemoReplaceString, Qt::Key_F6);
        QTRY_VERIFY(box.MemoFindString->hasFocus());
        // Coming back to the window keeps what was typed.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&box, &activate);
        QCOMPARE(box.MemoFindString->toPlainText(), QStringLiteral("old\nline"));
        // Ctrl+Return accepts, and FindText and ReplaceText take the two memos' texts.
        QTest::keyClick(box.MemoFindString, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(box.result(), 1);
        QCOMPARE(box.FindText, QStringLiteral("old\nline"));
        QCOMPARE(box.ReplaceText, QStringLiteral("new\tone"));
    }
};

ZUN_TEST(TestInputBoxes)
#include "tst_inputboxes.moc"
