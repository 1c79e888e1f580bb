// The byte editor widget driven by keys, and a binary page of the main window: the hex
// find dialog and saving.
#include "documents/ui/zunAppPage.h"
#include "hex/ui/zunEditPageHex.h"
#include "search/ui/zunFindReplaceFormHex.h"
#include "tools/ui/zunFileDialog.h"
#include "tools/ui/zunInputBox.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zunmessages.h"
#include "zunpages.h"
#include "zuntest.h"

#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Zun;

namespace {

// Reads the whole store from offset 0 for its full size, so comparisons see every byte, including
// bytes a store keeps outside its file.
QByteArray all(const TZunEditHex& hex)
{
    return hex.store().read(0, hex.store().size());
}

// What another program does to a file: "touch" (to 2000-01-01), "rename TEXT" (a new
// file renamed over it), "delete", "truncate SIZE", "write POS TEXT" (in place).
bool actOnFile(const QString& path, const QString& action)
{
    // Encoded once for the POSIX calls below, which take the file system's byte form of the name.
    const QByteArray name = QFile::encodeName(path);
    // Words are split on single spaces, so the "write" text itself can hold no space; a missing
    // word reads as empty through value().
    const QStringList f = action.split(u' ');
    if (f[0] == u"touch") {
        // The first entry sets the access time and the second the modification time; both get the
        // same value so the change shows on either stamp. Flag 0 follows a symbolic link.
        const timespec times[2] = {{946684800, 0}, {946684800, 0}};
        return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
    }
    if (f[0] == u"rename") {
        // The new content goes to a sibling file that is then renamed over the path. The path ends
        // up naming a different file, unlike "write", which keeps the same file and changes it in
        // place.
        QFile other(path + QStringLiteral(".new"));
        // Every step must succeed; flush() runs before rename() so the bytes are on disk when the
        // name moves. The buffered QFile stays open until it goes out of scope.
        return other.open(QIODevice::WriteOnly) && other.write(f.value(1).toLatin1()) >= 0 &&
               other.flush() &&
               ::rename(QFile::encodeName(other.fileName()).constData(), name.constData()) == 0;
    }
    if (f[0] == u"delete")
        return ::unlink(name.constData()) == 0;
    // Cuts or extends the file in place to the given length; "truncate 2" on "abcde" leaves "ab".
    if (f[0] == u"truncate")
        return ::truncate(name.constData(), f.value(1).toLongLong()) == 0;
    // Any action not matched above falls through to "write POS TEXT". O_WRONLY without O_TRUNC
    // keeps the rest of the file, so "write 3 X" on "abcde" gives "abcXe".
    const int fd = ::open(name.constData(), O_WRONLY);
    const QByteArray text = f.value(2).toLatin1();
    // Success needs a full-length write; a short pwrite or a failed open both return false.
    const bool ok = fd >= 0 && ::pwrite(fd, text.constData(), size_t(text.size()),
                                        off_t(f.value(1).toLongLong())) == text.size();
    // Closed only when open succeeded, so a failed open never passes -1 to close.
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Opens `bytes` as a binary page of a new window; the window's hex editor has the focus.
struct BinaryPage {
    // The scratch installation holding the file; it lives as long as the window that uses it.
    ZunTest::Installation inst;
    std::unique_ptr<TForm1Zunfor> form;
    // Points into the window and is valid only after open() returned true.
    TZunEditHex* hex = nullptr;
    bool open(const QByteArray& bytes, bool shown = false)
    {
        inst.write("b.bin", bytes);
        form = inst.start();
        if (shown) { // before the page: the window's first show makes a page of its own
            form->resize(800, 600);
            ZunTest::showActive(form.get());
        }
        // A file the window cannot open as binary ends the setup with false, leaving hex null.
        if (!form->procOpenBinaryFile(inst.path("b.bin")))
            return false;
        // Lets the window lay out the new page, so that its hex view can be found.
        form->procRefresh();
        hex = ZunTest::hexView(form);
        return hex != nullptr;
    }
};

} // namespace

// Each slot runs its own data rows. Anything the window shows in a message box lands in
// m_messages, which init() clears before every function.
class TestHexEditor : public QObject {
    Q_OBJECT
    ZunTest::MessageBoxes m_boxes{ZunTest::MessageBoxes::Log::CaptionAndText};
    // Every box logged as "caption|text"; checks read the text after the last '|'.
    QStringList& m_messages = m_boxes.log;

    // Runs the modal dialog opened by `open`, doing `act` in it, then closing it.
    void withDialog(TForm1Zunfor* form, const std::function<void()>& open,
                    const std::function<void(TForm9FindReplaceHex*)>& act)
    {
        // A zero-delay timer fires from the event loop the modal dialog runs, so the callback
        // reaches the dialog while open() is still blocked in it.
        QTimer::singleShot(0, form, [form, act] {
            TForm9FindReplaceHex* d =
                form->findChild<TForm9FindReplaceHex*>(QStringLiteral("Form9FindReplaceHex"));
            // A failed QVERIFY only returns from this callback; the dialog is then never closed
            // here.
            QVERIFY(d && d->isVisible());
            act(d);
            // Closed only if the action left it open, so the modal call in open() returns and the
            // function can go on.
            if (d->isVisible())
                d->ButtonClose->click();
        });
        // Blocks until the dialog is closed; the timer above must be queued first or nothing would
        // close it.
        open();
    }

private slots:
    void init() { m_boxes.clear(); }
    // Drops any input-box answer a function installed, so no later function gets it.
    void cleanup() { setInputHook({}); }

    void typing_data()
    {
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<bool>("insert");
        QTest::addColumn<qint64>("caret");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<qint64>("caretAfter");
        // Two digits fill a byte and move the caret one byte on: "41" over 'x' gives 'A' and caret
        // 1.
        QTest::newRow("overwrite one byte")
            << QByteArray("xyz") << false << 0LL << "41" << QByteArray("Ayz") << 1LL;
        // A lone digit replaces only the high half: 0xFF with "4" becomes 0x4F, and the caret
        // stays on byte 0 waiting for the low digit.
        QTest::newRow("overwrite the high digit only")
            << QByteArray("\xff", 1) << false << 0LL << "4" << QByteArray("\x4f", 1) << 0LL;
        QTest::newRow("overwrite lower-case digits")
            << QByteArray("xy") << false << 1LL << "6a" << QByteArray("xj") << 2LL;
        // Overwriting at the end adds bytes: "x" with caret 1 and "4142" becomes "xAB", caret 3.
        QTest::newRow("overwrite at the end appends")
            << QByteArray("x") << false << 1LL << "4142" << QByteArray("xAB") << 3LL;
        QTest::newRow("overwrite into an empty file")
            << QByteArray() << false << 0LL << "41" << QByteArray("A") << 1LL;
        QTest::newRow("insert in the middle")
            << QByteArray("xy") << true << 1LL << "4142" << QByteArray("xABy") << 3LL;
        // In insert mode the first digit already inserts a byte with a zero low half, 0x40 '@',
        // before 'y'.
        QTest::newRow("insert the high digit only")
            << QByteArray("xy") << true << 1LL << "4" << QByteArray("x@y") << 1LL;
        // A key that is no hex digit changes nothing and sends no contentChanged.
        QTest::newRow("not a hex digit is ignored")
            << QByteArray("xy") << false << 0LL << "g" << QByteArray("xy") << 0LL;
    }

    void typing()
    {
        QFETCH(QByteArray, initial);
        QFETCH(bool, insert);
        QFETCH(qint64, caret);
        QFETCH(QString, keys);
        QFETCH(QByteArray, expected);
        QFETCH(qint64, caretAfter);
        TZunEditHex hex;
        hex.procLoadText(initial);
        // A widget loaded with procLoadText starts read-only, as readOnlyTakesNoEdits checks, so
        // typing needs this.
        hex.ReadOnlyView = false;
        hex.setInsertMode(insert);
        hex.procPlaceCaret(caret);
        QSignalSpy changed(&hex, &TZunEditHex::contentChanged);
        QTest::keyClicks(&hex, keys);
        QCOMPARE(all(hex), expected);
        QCOMPARE(hex.caretAddress(), caretAfter);
        // The document counts as modified exactly when the bytes differ from what was loaded; a
        // rejected key leaves it saved.
        QCOMPARE(!hex.doc().isSaved(), expected != initial);
        QCOMPARE(changed.isEmpty(), expected == initial);

        // Undone step by step, the data is as loaded and no longer modified.
        while (hex.store().canUndo())
            QTest::keyClick(&hex, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(all(hex), initial);
        QVERIFY(hex.doc().isSaved());
    }

    void keysThatDelete_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<int>("key");
        QTest::addColumn<QByteArray>("expected");
        // With the caret on byte 2 of "abc", Backspace removes the byte before it ('b') and Delete
        // the byte under it ('c').
        QTest::newRow("backspace in insert mode")
            << true << int(Qt::Key_Backspace) << QByteArray("ac");
        QTest::newRow("delete in insert mode") << true << int(Qt::Key_Delete) << QByteArray("ab");
        // Overwrite mode never shortens the data; Backspace there only moves the caret back.
        QTest::newRow("backspace in overwrite mode only moves")
            << false << int(Qt::Key_Backspace) << QByteArray("abc");
        QTest::newRow("delete in overwrite mode does nothing")
            << false << int(Qt::Key_Delete) << QByteArray("abc");
    }

    void keysThatDelete()
    {
        QFETCH(bool, insert);
        QFETCH(int, key);
        QFETCH(QByteArray, expected);
        TZunEditHex hex;
        hex.procLoadText("abc");
        hex.ReadOnlyView = false;
        hex.setInsertMode(insert);
        hex.procPlaceCaret(2);
        QTest::keyClick(&hex, Qt::Key(key));
        QCOMPARE(all(hex), expected);
    }

    void readOnlyTakesNoEdits()
    {
        TZunEditHex hex;
        hex.procLoadText("abc");
        // Read-only is the default after loading, not something set here.
        QVERIFY(hex.ReadOnlyView);
        // Digits and Delete both go through the edit path that read-only blocks, so neither
        // changes the bytes or the saved state.
        QTest::keyClicks(&hex, "41");
        hex.setInsertMode(true);
        QTest::keyClick(&hex, Qt::Key_Delete);
        QCOMPARE(all(hex), QByteArray("abc"));
        QVERIFY(hex.doc().isSaved());
        // Moving and selecting still work.
        QTest::keyClick(&hex, Qt::Key_Right, Qt::ShiftModifier);
        // Shift+Right still extends the selection over byte 0, 'a', shown as "61".
        QCOMPARE(hex.funcSelectionDigits(), QStringLiteral("61"));
    }

    void copyAndPasteAsDigits()
    {
        TZunEditHex hex;
        hex.procLoadText(QByteArray("\x01\xab", 2));
        hex.ReadOnlyView = false;
        hex.selectAll();
        hex.copy();
        // Copy writes the selection as upper-case digits with no separators.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("01AB"));
        hex.procPlaceCaret(2);
        QGuiApplication::clipboard()->setText(QStringLiteral("41 42"));
        // The space between "41" and "42" is skipped; the caret at the end makes the paste append
        // "AB".
        hex.paste();
        QCOMPARE(all(hex), QByteArray("\x01\xab"
                                      "AB",
                                      4));
        QGuiApplication::clipboard()->setText(QStringLiteral("not digits"));
        // Text that is not hex digits pastes nothing: the size stays 4.
        hex.paste();
        QCOMPARE(hex.store().size(), 4);
    }

    void statusAndSelectionCommands()
    {
        TZunEditHex hex;
        hex.procLoadText(QByteArray(40, 'x'));
        // Selects one byte: 0x1F..0x20.
        hex.procSelectByte(0x1f);
        QCOMPARE(hex.selectionStart(), 0x1f);
        QCOMPARE(hex.selectionEnd(), 0x20);
        // The address field reads 0x20, the selection's end, not its start 0x1F.
        QCOMPARE(hex.procShowAddress(), QStringLiteral("Address: 0x00000020"));
        // At the data's end there is no byte, so start and end both land on 40 and the selection
        // is empty.
        hex.procSelectByte(40); // the end: nothing to select
        QCOMPARE(hex.selectionStart(), 40);
        QCOMPARE(hex.selectionEnd(), 40);
        hex.procPlaceCaret(3);
        // Selects the one byte under the caret, 'x', shown as "78".
        hex.procSelectAtCaret();
        QCOMPARE(hex.funcSelectionDigits(), QStringLiteral("78"));
    }

    void addressJump_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("start"); // -1: refused
        QTest::addColumn<qint64>("end");
        QTest::newRow("first byte") << "0" << 0LL << 1LL;
        // "F" reads as 15 and "10h" as 16, both in hex.
        QTest::newRow("hex letter") << "F" << 15LL << 16LL;
        QTest::newRow("h suffix") << "10h" << 16LL << 17LL;
        // With 20 bytes, address 20 is the end and gives an empty selection there; 21 is refused.
        QTest::newRow("end of the data") << "20" << 20LL << 20LL;
        QTest::newRow("one past the end") << "21" << -1LL << -1LL;
        QTest::newRow("not a number") << "xyz" << -1LL << -1LL;
        QTest::newRow("prefix alone") << "0x" << -1LL << -1LL;
    }

    void addressJump()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        BinaryPage page;
        QVERIFY(page.open(QByteArray(20, 'x')));
        page.hex->procPlaceCaret(5);
        // The hook answers the address prompt with the row's text instead of showing a box.
        setInputHook([typed](const InputRequest&) -> std::optional<QString> { return typed; });
        page.form->procZunAddrInputQuery();
        if (start < 0) {
            // A refused address shows one box, "caption|text" with the typed text in the caption,
            // and leaves the caret at 5.
            QCOMPARE(m_messages,
                     QStringList{"アドレスジャンプ : " + typed + "|アドレスは不正です。"});
            QCOMPARE(page.hex->caretAddress(), 5);
        } else {
            QVERIFY(m_messages.isEmpty());
            QCOMPARE(page.hex->selectionStart(), start);
            QCOMPARE(page.hex->selectionEnd(), end);
        }
    }

    void hiddenFileIsReadOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("plain") << "b.bin" << false;
        // A name beginning with a dot opens read-only.
        QTest::newRow("hidden") << ".b.bin" << true;
    }

    void hiddenFileIsReadOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, readOnly);
        ZunTest::Installation inst;
        inst.write(name, "abc");
        auto form = inst.start();
        QVERIFY(form->procOpenBinaryFile(inst.path(name)));
        form->procRefresh();
        QCOMPARE(ZunTest::hexView(form)->ReadOnlyView, readOnly);
        // Status field 5 holds the read-only label and field 4 the "BIN" mode.
        QCOMPARE(form->procGetStatusBarString(5),
                 readOnly ? QStringLiteral("読み取り専用") : QString());
        QCOMPARE(form->procGetStatusBarString(4), QStringLiteral("BIN"));
        ZunTest::hexView(form)->procPlaceCaret(0);
        // Typing never writes the file; on a writable page it only marks the document modified, on
        // a read-only page it does nothing.
        QTest::keyClicks(ZunTest::hexView(form), "41");
        QCOMPARE(inst.read(name), QByteArray("abc"));
        QCOMPARE(!ZunTest::hexView(form)->doc().isSaved(), !readOnly);
    }

    // Another program truncates the file: the page says so once, after the paint that
    // found it, and the save is refused with the reason.
    void fileTruncatedUnderneathIsReported()
    {
        BinaryPage page;
        // One MiB shown in a window, so a paint must read bytes from the file itself.
        QVERIFY(page.open(QByteArray(1 << 20, 'x'), true));
        // Cut to zero behind the page's back, without going through actOnFile.
        QCOMPARE(::truncate(QFile::encodeName(page.inst.path("b.bin")).constData(), 0), 0);
        // Selecting the last byte makes the next paint read the file's tail, which no longer
        // exists.
        page.hex->procSelectByte((1 << 20) - 1);
        page.hex->viewport()->repaint();
        // The report comes from the paint, asynchronously; QTRY waits for exactly one box.
        QTRY_COMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains(
                     QStringLiteral("他のプログラムによって 0 バイトに切り詰められました")),
                 qPrintable(m_messages[0]));
        // A second paint over the same missing bytes must not report again.
        page.hex->viewport()->repaint();
        QTest::qWait(20);
        QCOMPARE(m_messages.size(), 1);
        page.hex->procPlaceCaret(0);
        QTest::keyClicks(page.hex, "41");
        // After an edit, saving is refused and the file stays empty.
        QVERIFY(!page.form->procSaveCurrentPage());
        QVERIFY(!page.hex->doc().isSaved());
        QCOMPARE(page.inst.read("b.bin"), QByteArray());
    }

    // Another program changes the file of an edited binary page. Ctrl+S asks, as a text
    // page does, before writing over it, and saves after Yes as long as the bytes the page
    // takes from its file still read as before; otherwise it says why, writes nothing and
    // keeps the edit.
    void outsideChangeAtSave_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QByteArray>("expected"); // the file afterwards
        QTest::addColumn<QString>("told");        // the one box: "caption|text"
        // The box asked before writing over a changed file; %1 is the native path.
        const QString asked =
            QStringLiteral("上書き保存 : b.bin|%1\nは他のプログラムで変更されました。"
                           "\n上書き保存しますか？");
        const QString refused = QStringLiteral("上書き保存|保存できませんでした。\n%1\n");
        // Only the time stamp moved, so after Yes the edited bytes, 0xFF then "bcde", are written.
        QTest::newRow("time stamp only, Yes") << "touch" << true
                                              << QByteArray("\xFF"
                                                            "bcde")
                                              << asked;
        QTest::newRow("time stamp only, No") << "touch" << false << QByteArray("abcde") << asked;
        // Replacing the file by rename keeps the same bytes "NEW" readable?; the expected result
        // shows the save still goes through after Yes.
        QTest::newRow("replaced by rename, Yes") << "rename NEW" << true
                                                 << QByteArray("\xFF"
                                                               "bcde")
                                                 << asked;
        // Cut to two bytes: the page still takes bytes from address 2 on from its file, and they
        // are gone, so nothing is written and the file stays "ab".
        QTest::newRow("truncated in place")
            << "truncate 2" << true << QByteArray("ab")
            << refused +
                   "は他のプログラムによって 2 バイトに切り詰められました。\n"
                   "編集中のデータが使う元の内容 (アドレス 0x00000002 以降) はもう読めないため、"
                   "保存できません。";
        // Byte 3 is one the page reads from its file; once changed, the save is refused and the
        // file keeps "abcXe".
        QTest::newRow("rewritten in place where the page reads")
            << "write 3 X" << true << QByteArray("abcXe")
            << refused + "は他のプログラムによって書き換えられました。\n"
                         "編集中のデータが使う元の内容 (アドレス 0x00000003 から) が変わったため、"
                         "保存できません。";
    }

    void outsideChangeAtSave()
    {
        QFETCH(QString, action);
        QFETCH(bool, yes);
        QFETCH(QByteArray, expected);
        QFETCH(QString, told);
        BinaryPage page;
        QVERIFY(page.open("abcde", true));
        page.hex->setFocus();
        // Ctrl+S below must reach the hex view, so its focus is waited for first.
        QVERIFY(QTest::qWaitFor([&] { return page.hex->hasFocus(); }));
        page.hex->procPlaceCaret(0);
        QTest::keyClicks(page.hex, "FF");
        QVERIFY(!page.hex->doc().isSaved());
        const QString path = page.inst.path("b.bin");
        QVERIFY(actOnFile(path, action));

        // Its answer list holds one reply, for the one box every row expects.
        ZunTest::MessageBoxes boxes;
        boxes.answers << (yes ? QMessageBox::Yes : QMessageBox::No);
        QTest::keyClick(page.hex, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(boxes.asked.size(), 1);
        QCOMPARE(boxes.asked[0].caption + u'|' + boxes.asked[0].text,
                 told.arg(QDir::toNativeSeparators(path)));
        QCOMPARE(page.inst.read("b.bin"), expected);
        // Only the rows that wrote the edited bytes count as saved; then the "*" mark in status
        // field 1 goes away.
        const bool saved = expected == QByteArray("\xFF"
                                                  "bcde");
        QCOMPARE(!page.hex->doc().isSaved(), !saved);
        QCOMPARE(page.form->procGetStatusBarString(1), saved ? QString() : QStringLiteral("*"));
        // Whatever happened, the edit is still there to save or to copy elsewhere.
        QCOMPARE(all(*page.hex), QByteArray("\xFF"
                                            "bcde"));
    }

    // As for a text page, a file that is gone is saved under a name the user chooses.
    void saveAfterTheFileWasDeletedAsksForAName()
    {
        BinaryPage page;
        QVERIFY(page.open("abcde"));
        page.hex->procPlaceCaret(0);
        QTest::keyClicks(page.hex, "FF");
        // Deleted after the edit, so the save finds no file to write over.
        QVERIFY(actOnFile(page.inst.path("b.bin"), QStringLiteral("delete")));
        const QString path = page.inst.path("b.bin");
        QList<FileDialogRequest> requests;
        // Records each dialog request and answers with the original path, as if the user chose it.
        setFileDialogHook([&](const FileDialogRequest& r) {
            requests << r;
            return FileDialogAnswer{true, {path}, 0};
        });
        page.form->menuFileSaveClick();
        setFileDialogHook({});
        // One save dialog, proposing the old file name.
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests[0].save);
        QCOMPARE(requests[0].fileName, QStringLiteral("b.bin"));
        // No box is shown: a missing file goes straight to the name dialog.
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(page.inst.read("b.bin"), QByteArray("\xFF"
                                                     "bcde"));
        QVERIFY(page.hex->doc().isSaved());
    }

    // Save As needs only the bytes: it writes another name after any outside change that
    // left them readable, refuses with the reason when they are gone, and the page then
    // shows the file it wrote.
    void saveAsAfterOutsideChange_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("why"); // empty: saved
        // An empty reason means Save As must succeed with no box shown.
        QTest::newRow("time stamp only") << "touch"
                                         << "";
        QTest::newRow("replaced by rename") << "rename NEW"
                                            << "";
        QTest::newRow("deleted") << "delete"
                                 << "";
        // Only truncation makes the bytes the page needs unreadable, so only it is refused.
        QTest::newRow("truncated in place") << "truncate 2"
                                            << "2 バイトに切り詰められました";
    }

    void saveAsAfterOutsideChange()
    {
        QFETCH(QString, action);
        QFETCH(QString, why);
        BinaryPage page;
        QVERIFY(page.open("abcde", true));
        page.hex->procPlaceCaret(0);
        QTest::keyClicks(page.hex, "FF");
        QVERIFY(actOnFile(page.inst.path("b.bin"), action));
        const QString copy = page.inst.path("copy.bin");
        setFileDialogHook([copy](const FileDialogRequest& r) {
            // Only save dialogs get the copy's path; any other dialog is cancelled.
            return r.save ? FileDialogAnswer{true, {copy}, 0} : FileDialogAnswer{};
        });
        page.form->menuFileSaveAsClick();
        setFileDialogHook({});
        if (why.isEmpty()) {
            QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
            QCOMPARE(page.inst.read("copy.bin"), QByteArray("\xFF"
                                                            "bcde"));
            QVERIFY(page.hex->doc().isSaved());
            // After the write the page's document names the copy, and its tab shows "copy.bin".
            QCOMPARE(page.hex->doc().fileName(), QFileInfo(copy).absoluteFilePath());
            QCOMPARE(page.form->editPages()->tabText(page.form->editPages()->currentIndex()),
                     QStringLiteral("copy.bin"));
        } else {
            QCOMPARE(m_messages.size(), 1);
            QVERIFY2(m_messages[0].contains(why), qPrintable(m_messages[0]));
            // A refused Save As creates no copy and keeps the edit modified.
            QVERIFY(!QFile::exists(copy));
            QVERIFY(!page.hex->doc().isSaved());
        }
    }

    void storedCaretBeyondTheDataIsClamped()
    {
        ZunTest::Installation inst;
        inst.write("b.bin", "abc");
        auto form = inst.start();
        // Parses a file spec with bracketed numbers; the 99 lies beyond the three bytes, so the
        // caret is clamped to 3, the end.
        form->procParseFileSpec(inst.path("b.bin") + "[1,99,1]");
        QVERIFY(form->procOpenBinaryFile(inst.path("b.bin")));
        form->procRefresh();
        QCOMPARE(ZunTest::hexView(form)->caretAddress(), 3);
    }

    void dialogReplaceAll_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("message");
        // Replacing "41" with "4141" in "ABAC" doubles each A: "AABAAC".
        QTest::newRow("growing") << QByteArray("ABAC") << "41"
                                 << "4141" << QByteArray("AABAAC") << "";
        // "4142" with "43" turns each "AB" into "C": "ABAB" becomes "CC".
        QTest::newRow("shrinking") << QByteArray("ABAB") << "4142"
                                   << "43" << QByteArray("CC") << "";
        // Blanks inside or after the digits are dropped: "4 1" reads as 41 and "43 " as 43.
        QTest::newRow("blanks dropped") << QByteArray("AB") << "4 1"
                                        << "43 " << QByteArray("CB") << "";
        // Three digits do not make whole bytes; the message quotes the field's text after a line
        // break.
        QTest::newRow("odd digit count refused")
            << QByteArray("AB") << "414"
            << "43" << QByteArray("AB") << "検索する文字列は2桁ずつの16進数で入力して下さい。\n414";
        QTest::newRow("not a digit refused")
            << QByteArray("AB") << "41"
            << "4G" << QByteArray("AB") << "置換後の文字列は2桁ずつの16進数で入力して下さい。\n4G";
        // An empty replacement is refused instead of deleting matches.
        QTest::newRow("empty replacement refused")
            << QByteArray("AB") << "41"
            << "" << QByteArray("AB") << "置換単語を入力して下さい。";
    }

    void dialogReplaceAll()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, find);
        QFETCH(QString, replace);
        QFETCH(QByteArray, expected);
        QFETCH(QString, message);
        BinaryPage page;
        QVERIFY(page.open(data));
        TForm1Zunfor* form = page.form.get();
        withDialog(
            form, [form] { form->menuSearchReplaceClick(); },
            [&](TForm9FindReplaceHex* d) {
                // The replace dialog shows Replace All; the find-only dialog hides Replace.
                QVERIFY(d->ButtonReplaceAll->isVisible());
                d->ComboBoxFind->setEditText(find);
                d->ComboBoxReplace->setEditText(replace);
                d->ButtonReplaceAll->click();
            });
        QCOMPARE(all(*page.hex), expected);
        // Modified only when a replacement changed bytes; refused rows stay saved.
        QCOMPARE(!page.hex->doc().isSaved(), expected != data);
        if (message.isEmpty())
            QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
        else
            QCOMPARE(m_messages.value(0).section(u'|', -1), message);
    }

    // F3 past the last match: the shortcut takes the key press, the release reaches the
    // view; the message outlives it.
    void findEndMessageStaysAfterTheKey()
    {
        BinaryPage page;
        QVERIFY(page.open("AxxA"));
        TForm1Zunfor* form = page.form.get();
        // Byte 0, 'A', becomes the word the dialog proposes.
        page.hex->procSelectByte(0);
        withDialog(
            form, [form] { form->menuSearchWordClick(); },
            [](TForm9FindReplaceHex* d) { d->ButtonFind->click(); });
        // Calls the menu action directly and then sends only the key release, as when the shortcut
        // takes the press.
        form->menuSearchNextClick();
        QTest::keyRelease(page.hex, Qt::Key_F3);
        QCOMPARE(page.hex->selectionStart(), 3);
        form->menuSearchNextClick();
        // The release after the failed search must not clear the end-of-file message.
        QTest::keyRelease(page.hex, Qt::Key_F3);
        // Lets queued events run, so a message cleared later would show here.
        QCoreApplication::processEvents();
        QCOMPARE(form->procGetStatusBarString(6),
                 QStringLiteral("ファイルの末尾まで検索しました。"));
    }

    void dialogFindJudgesByTheResult()
    {
        BinaryPage page;
        QVERIFY(page.open("AxxA"));
        TForm1Zunfor* form = page.form.get();
        page.hex->procSelectByte(0);

        // Before any find in the dialog, find-next does nothing.
        form->menuSearchNextClick();
        QCOMPARE(page.hex->selectionStart(), 0);
        QVERIFY(form->procGetStatusBarString(6).isEmpty());

        // The selection is the proposed word; a one-byte match at index 0 is a match.
        withDialog(
            form, [form] { form->menuSearchWordClick(); },
            [](TForm9FindReplaceHex* d) {
                // The one selected byte 'A' is proposed as "41".
                QCOMPARE(d->ComboBoxFind->currentText(), QStringLiteral("41"));
                QVERIFY(!d->ButtonReplace->isVisible());
                d->ButtonFind->click();
            });
        // The match at offset 0 counts as found: it is selected and no end message appears.
        QCOMPARE(page.hex->selectionStart(), 0);
        QCOMPARE(page.hex->selectionEnd(), 1);
        QVERIFY(form->procGetStatusBarString(6).isEmpty());
        form->menuSearchNextClick();
        QCOMPARE(page.hex->selectionStart(), 3);
        // No match after offset 3: the message shows and the selection stays put.
        form->menuSearchNextClick();
        QCOMPARE(form->procGetStatusBarString(6),
                 QStringLiteral("ファイルの末尾まで検索しました。"));
        QCOMPARE(page.hex->selectionStart(), 3);
        // Searching backward from 3 finds the match at 0.
        form->menuSearchPreviewClick();
        QCOMPARE(page.hex->selectionStart(), 0);

        // A first search without any match says so.
        withDialog(
            form, [form] { form->menuSearchWordClick(); },
            [](TForm9FindReplaceHex* d) {
                // "BB" never occurs; a first search with no match shows the same end message and
                // leaves the selection.
                d->ComboBoxFind->setEditText(QStringLiteral("4242"));
                d->ButtonFind->click();
            });
        QCOMPARE(form->procGetStatusBarString(6),
                 QStringLiteral("ファイルの末尾まで検索しました。"));
        QCOMPARE(page.hex->selectionStart(), 0);
    }

    void saveWritesAndClearsTheMark()
    {
        BinaryPage page;
        QVERIFY(page.open("abc"));
        page.hex->procPlaceCaret(0);
        QTest::keyClicks(page.hex, "41");
        // Status field 1 shows "*" while modified.
        QCOMPARE(page.form->procGetStatusBarString(1), QStringLiteral("*"));
        QVERIFY(page.form->procSaveCurrentPage());
        QCOMPARE(page.inst.read("b.bin"), QByteArray("Abc"));
        QVERIFY(page.hex->doc().isSaved());
        QCOMPARE(page.form->procGetStatusBarString(1), QString());
    }

    void failedSaveKeepsThePageModified()
    {
        BinaryPage page;
        QVERIFY(page.open("abc"));
        page.hex->procPlaceCaret(0);
        QTest::keyClicks(page.hex, "41");
        // The file's place is taken by a folder: the write must fail.
        QVERIFY(QFile::remove(page.inst.path("b.bin")));
        QVERIFY(QDir().mkpath(page.inst.path("b.bin")));
        // Another program put it there: the save asks first, and Yes tries the write.
        ZunTest::MessageBoxes boxes;
        boxes.answers << QMessageBox::Yes;
        QVERIFY(!page.form->procSaveCurrentPage());
        // Two boxes: the overwrite question, then the failure.
        QCOMPARE(boxes.asked.size(), 2);
        QVERIFY(boxes.asked[0].text.contains(QStringLiteral("他のプログラムで変更されました")));
        QVERIFY(boxes.asked[1].text.contains(QStringLiteral("保存できませんでした")));
        QVERIFY(!page.hex->doc().isSaved());
        QCOMPARE(page.form->procGetStatusBarString(1), QStringLiteral("*"));
        // Closing still asks: the data is unsaved.
        page.form->procRefresh();
        // The window still reports unsaved data, so closing would ask.
        QVERIFY(!page.form->funcEditObjectSaved());
    }

    // The binary page's document is the one answer to "saved?": it follows the data
    // through edits, undo back to the file's bytes, redo and save.
    void binaryDocumentFollowsEditUndoAndSave()
    {
        BinaryPage page;
        QVERIFY(page.open("abc"));
        Document& doc = page.form->currentPage()->document();
        // The page's document and the hex view's document are the same object.
        QCOMPARE(&doc, &page.hex->doc());
        QCOMPARE(doc.fileName(), page.inst.path("b.bin"));
        QVERIFY(doc.isSaved());
        const auto expect = [&](bool saved) {
            QCOMPARE(doc.isSaved(), saved);
            QCOMPARE(page.form->funcEditObjectSaved(), saved);
            QCOMPARE(page.form->procGetStatusBarString(1), saved ? QString() : QStringLiteral("*"));
        };
        page.hex->procPlaceCaret(0);
        QTest::keyClicks(page.hex, "41");
        expect(false);
        // Undoing every step returns the original bytes, and the saved state with them.
        while (page.hex->store().canUndo())
            page.hex->undo();
        QCOMPARE(all(*page.hex), QByteArray("abc"));
        expect(true);
        page.hex->redo();
        expect(false);
        QVERIFY(page.form->procSaveCurrentPage());
        expect(true);
        // The save updates what the document knows of the file, so its own write is no outside
        // change.
        QVERIFY(!doc.changedOnDisk());
        // Undo after the save leaves the bytes on disk behind.
        page.hex->undo();
        expect(false);
    }

    // The byte view of a text page shows the page's document: a save under a new name
    // made from the text is its name too, so going back to the view keeps the new name in
    // the title and on the tab.
    void textPageHexViewFollowsSaveAs()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("t.txt", "abc\n"));
        TForm1Zunfor* form = page.form.get();
        // Shows the byte view under the text page.
        form->menuAction("popMenuEditShowHexEditor")->trigger();
        TZunEditHex* hex = ZunTest::hexView(form);
        QVERIFY(hex);
        // Save As acts on the focused text editor, not on the byte view.
        page.edit->setFocus();
        QTRY_VERIFY(page.edit->hasFocus());
        const QString renamed = page.inst.path("u.txt");
        setFileDialogHook([renamed](const FileDialogRequest& r) {
            return r.save ? FileDialogAnswer{true, {renamed}, 0} : FileDialogAnswer{};
        });
        form->menuFileSaveAsClick();
        setFileDialogHook({});
        QCOMPARE(page.inst.read("u.txt"), QByteArray("abc\n"));
        QCOMPARE(hex->doc().fileName(), renamed);

        hex->setFocus();
        QTRY_VERIFY(hex->hasFocus());
        // Found from the view's page before another page is added.
        const int index = form->editPages()->indexOf(TZunDocPage::of(hex));
        // A new page takes the current place; switching back must restore the renamed title and
        // tab.
        QVERIFY(form->procNewFile());
        form->editPages()->setCurrentIndex(index);
        QCOMPARE(form->editPages()->tabText(index), QStringLiteral("u.txt"));
        QVERIFY2(form->windowTitle().endsWith(renamed), qPrintable(form->windowTitle()));
    }

    // A text page shows the bytes of its file below the text; positions go both ways
    // through the file's encoding, mark and line ending.
    void textPageHexView_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line"); // 0-based line of the caret, at its start
        QTest::addColumn<qint64>("offset");
        QTest::newRow("utf8 with mark and CRLF") << QByteArray("\xef\xbb\xbf"
                                                               "ab\r\n\xe3\x81\x82x")
                                                 << 1 << 7LL;
        QTest::newRow("utf8 LF") << QByteArray("abc\nde") << 1 << 4LL;
        QTest::newRow("CR line ends") << QByteArray("abc\rde\rf") << 2 << 7LL;
        // A long first line shown in rows: the third row starts 2 breaks later in the
        // editor than in the file.
        QTest::newRow("long line in display rows")
            << QByteArray(9000, 'x') + "\nend" << 2 << 4096LL;
        QTest::newRow("utf-16 le") << QByteArray("\xff\xfe"
                                                 "a\0\r\0\n\0b\0",
                                                 10)
                                   << 1 << 8LL;
    }

    void textPageHexView()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        QFETCH(qint64, offset);
        ZunTest::OpenedPage page;
        QVERIFY(page.open("t.txt", file));
        TForm1Zunfor* form = page.form.get();
        // The caret's line decides which byte the view selects when it opens.
        page.edit->setCursorPosition(line, 0);
        form->menuAction("popMenuEditShowHexEditor")->trigger();
        form->procRefresh();
        TZunEditHex* hex = ZunTest::hexView(form);
        QVERIFY(hex);
        QVERIFY(hex->ReadOnlyView);
        // The view holds the file's raw bytes, mark included, not the decoded text.
        QCOMPARE(hex->store().size(), file.size());
        QCOMPARE(hex->selectionStart(), offset);
        QCOMPARE(hex->selectionEnd(), offset + 1);
        // With the view focused, the page is as saved as its text: an edit makes closing ask.
        QTRY_VERIFY(hex->hasFocus());
        // The bytes of a text page are only shown, whatever the file allows.
        QCOMPARE(form->procGetStatusBarString(4), QStringLiteral("BIN"));
        QCOMPARE(form->procGetStatusBarString(5), QStringLiteral("読み取り専用"));
        QVERIFY(form->funcEditObjectSaved());
        // Appends to the text while the view keeps the focus; the window must still see the page
        // as unsaved.
        page.edit->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, 1UL, "z");
        form->procRefresh();
        // No text editor has the focus here, yet the saved state follows the text.
        QVERIFY(!ZunTest::focusedEdit(form));
        QVERIFY(!form->funcEditObjectSaved());
        // Undoes the appended "z" so the byte-to-text mapping below works on the file's own
        // content.
        page.edit->SendScintilla(QsciScintillaBase::SCI_UNDO);

        // Back from the byte after it: the caret goes to the character holding that byte.
        page.edit->setCursorPosition(0, 0);
        hex->procSelectByte(offset);
        // Maps the selected byte back to the character holding it, at the start of the expected
        // line.
        form->menuAction("popMenuHexEditActiveTextPos")->trigger();
        int l = -1, index = -1;
        page.edit->getCursorPosition(&l, &index);
        QCOMPARE(l, line);
        QCOMPARE(index, 0);

        // Hidden again: the text editor fills the page.
        page.edit->setFocus();
        form->procRefresh();
        // The same action toggles the view off again.
        form->menuAction("popMenuEditShowHexEditor")->trigger();
        form->procRefresh();
        QVERIFY(!ZunTest::hexView(form));
        QVERIFY(!form->menuAction("popMenuEditShowHexEditor")->isChecked());
        QVERIFY(!form->menuAction("popMenuEditActiveHexPos")->isEnabled());

        // Popup state: a binary page has no hex view to toggle.
        QVERIFY(form->procOpenBinaryFile(page.inst.path("t.txt")));
        form->popMenuEditShowHexEditorOnPopup();
        // None of the three actions may be enabled or checked on a binary page.
        for (const char* name : {"popMenuEditShowHexEditor", "popMenuHexEditOpenClose",
                                 "popMenuHexEditActiveTextPos"}) {
            QVERIFY2(!form->menuAction(name)->isEnabled(), name);
            QVERIFY2(!form->menuAction(name)->isChecked(), name);
        }
    }
};

ZUN_TEST(TestHexEditor)
#include "tst_hexeditor.moc"
