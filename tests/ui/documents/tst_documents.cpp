#include "app/ui/zunMainForm.h"
#include "config/core/cfgstore.h"
#include "documents/core/filehash.h"
#include "documents/core/filetypes.h"
#include "documents/core/softbreaks.h"
#include "documents/core/textpieces.h"
#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunDocumentIo.h"
#include "editor/ui/zunEditPage.h"
#include "tools/ui/zunFileDialog.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zunmessages.h"
#include "zunpages.h"
#include "zuntest.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <memory>

using namespace Zun;

namespace {

using Fixture = ZunTest::Installation;

// Appends text at the end of the editor as typing would.
void typeAtEnd(TZunEdit* edit, const QString& text)
{
    edit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    edit->insert(text);
    edit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
}

} // namespace

class TestDocuments : public QObject {
    Q_OBJECT
private:
    // Like a real box, the hook answers with one of the buttons offered.
    ZunTest::MessageBoxes m_boxes{ZunTest::firstOffered({QMessageBox::Ok}, QMessageBox::No)};
    QList<MessageRequest>& m_asked = m_boxes.asked;
    QList<QMessageBox::StandardButton>& m_answers = m_boxes.answers;
    FileDialogAnswer m_dialogAnswer;
    QList<FileDialogRequest> m_dialogs;

    // Three files "x\n" open and edited; the untitled page of the start closed.
    std::unique_ptr<TForm1Zunfor> startWithThreeEditedFiles(const Fixture& fx)
    {
        for (const char* n : {"a.txt", "b.txt", "c.txt"})
            fx.write(n, "x\n");
        auto form = fx.start();
        // The untitled page of the start counts as unsaved too: it asks, No closes it.
        m_answers << QMessageBox::No;
        form->menuFileCloseClick();
        if (m_asked.size() != 1)
            return nullptr;
        m_asked.clear();
        for (const char* n : {"a.txt", "b.txt", "c.txt"}) {
            if (!form->procOpenFile(fx.path(n)))
                return nullptr;
            form->procRefresh();
            typeAtEnd(ZunTest::focusedEdit(form), "edit\n");
        }
        return form;
    }

private slots:
    void init()
    {
        m_boxes.clear();
        m_dialogs.clear();
        m_dialogAnswer = {};
        setFileDialogHook([this](const FileDialogRequest& r) {
            m_dialogs << r;
            return m_dialogAnswer;
        });
        qputenv("LC_ALL", "C.UTF-8");
    }
    void cleanup()
    {
        setFileDialogHook({});
        qputenv("LC_ALL", "C.UTF-8");
    }

    // An unedited open and save writes the very same bytes, marks included.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("lineEnding");
        QTest::newRow("utf8 lf") << QByteArray("a\nb\n") << "C.UTF-8" << "UTF8" << "LF";
        QTest::newRow("utf8 with mark") << QByteArray("\xEF\xBB\xBFx\r\ny\r\n") << "C.UTF-8"
                                        << "UTF8BOM" << "CRLF";
        QTest::newRow("ucs2le with mark")
            << QByteArray("\xFF\xFE" "a\0\n\0\x3D\xD8\x00\xDE\n\0", 12) << "C.UTF-8" << "UCS2LE"
            << "LF";
        QTest::newRow("ucs2be with mark") << QByteArray("\xFE\xFF\0a\0\r\0\n", 8) << "C.UTF-8"
                                          << "UCS2BE" << "CRLF";
        // ①, ～ and a half-width katakana in Shift_JIS, LF endings.
        QTest::newRow("cp932 lf") << QByteArray("\x87\x40\x81\x60\xB6\n\x82\xA0\n") << "ja_JP.UTF-8"
                                  << "CP932" << "LF";
        QTest::newRow("cr only") << QByteArray("a\rb\r") << "C.UTF-8" << "UTF8" << "CR";
        QTest::newRow("no break") << QByteArray("abc") << "C.UTF-8" << "UTF8" << "NONE";
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, locale);
        QTemporaryDir dir;
        const QString path = dir.filePath("f.txt");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        TZunEdit edit;
        QVERIFY(procLoadFile(&edit, path, locale).ok);
        QCOMPARE(edit.EncodingName(), ZUN_DATA(QString, encoding));
        QCOMPARE(edit.LineEndingName(), ZUN_DATA(QString, lineEnding));
        QVERIFY(edit.IsSaved() && !edit.isModified());
        QVERIFY(!edit.text().startsWith(QChar(0xFEFF)));
        QFile::remove(path);
        QCOMPARE(procSaveFile(&edit, path, nullptr), SaveOutcome::Saved);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
    }

    void shiftJisLfFileKeepsEncodingAndEndingsAfterAnEdit()
    {
        qputenv("LC_ALL", "ja_JP.UTF-8");
        Fixture fx;
        fx.write("sjis.txt", QByteArray("\x93\xFA\x96\x7B\n\x8C\xEA\n")); // 日本\n語\n
        auto form = fx.start();
        form->procParseFileSpec(fx.path("sjis.txt"));
        QVERIFY(form->procOpenFile(form->probe().pendingFilePos.fileName));
        form->procRefresh();
        TZunEdit* edit = ZunTest::focusedEdit(form);
        QCOMPARE(edit->EncodingName(), QStringLiteral("CP932"));
        QCOMPARE(edit->LineEndingName(), QStringLiteral("LF"));
        QCOMPARE(form->procGetStatusBarString(4), QStringLiteral("CP932"));
        QCOMPARE(form->procGetStatusBarString(3), QStringLiteral("LF"));
        typeAtEnd(edit, QStringLiteral("追加\n"));
        QVERIFY(!form->funcEditObjectSaved());
        QCOMPARE(form->procGetStatusBarString(1), QStringLiteral("*"));
        form->menuFileSaveClick();
        QCOMPARE(fx.read("sjis.txt"), QByteArray("\x93\xFA\x96\x7B\n\x8C\xEA\n\x92\xC7\x89\xC1\n"));
        QVERIFY(form->funcEditObjectSaved());
        QCOMPARE(form->procGetStatusBarString(1), QString());
        QVERIFY(m_asked.isEmpty());
    }

    void lossySaveAsksFirst()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.txt");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\x82\xA0\r\n"); // あ
        }
        TZunEdit edit;
        QVERIFY(procLoadFile(&edit, path, "ja_JP.UTF-8").ok);
        typeAtEnd(&edit, QStringLiteral("ok\r\nsmile 😀\r\n"));
        m_answers << QMessageBox::No;
        QCOMPARE(procSaveFile(&edit, path, nullptr), SaveOutcome::Declined);
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked[0].text.contains(QStringLiteral("3 行目")));
        QVERIFY(m_asked[0].text.contains(QStringLiteral("😀")));
        QVERIFY(m_asked[0].text.contains(QStringLiteral("U+1F600")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\x82\xA0\r\n"));
        f.close();
        QVERIFY(edit.isModified());
        m_answers << QMessageBox::Yes;
        QCOMPARE(procSaveFile(&edit, path, nullptr), SaveOutcome::Saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("\x82\xA0\r\nok\r\nsmile "));
    }

    // Bytes that were not read as text are never rewritten without a question, even
    // without an edit: No leaves the file as it was, Yes writes it.
    void unreadableInputAsksBeforeSaving_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("mentions");
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("ucs2 with a lone surrogate")
            << QByteArray("\xFF\xFE" "a\0\x00\xD8\r\0\n\0", 10) << "1 行目"
            << QByteArray("C.UTF-8");
        QTest::newRow("Shift_JIS with an undefined byte")
            << QByteArray("ok\n\x80\n") << "2 行目" << QByteArray("ja_JP.UTF-8");
        // An odd length is no UTF-16: read as UTF-8 with NULs, CR NUL LF NUL looks like two
        // kinds of line break. (With its last byte, the same text is UTF-16LE and reads
        // cleanly.)
        QTest::newRow("NULs of cut UTF-16") << QByteArray("a\0\r\0\n\0b", 7) << "混在"
                                            << QByteArray("C.UTF-8");
        QTest::newRow("mixed line breaks") << QByteArray("a\r\nb\nc\r\n") << "混在"
                                           << QByteArray("C.UTF-8");
    }
    void unreadableInputAsksBeforeSaving()
    {
        QFETCH(QByteArray, bytes);
        qputenv("LC_ALL", ZUN_DATA(QByteArray, locale));
        Fixture fx;
        fx.write("u.txt", bytes);
        auto form = fx.start();
        QVERIFY(form->procOpenFile(fx.path("u.txt")));
        m_asked.clear();
        m_answers << QMessageBox::No;
        form->menuFileSaveClick();
        QCOMPARE(m_asked.size(), 1);
        QVERIFY2(m_asked[0].text.contains(ZUN_DATA(QString, mentions)), qPrintable(m_asked[0].text));
        QCOMPARE(fx.read("u.txt"), bytes);
        m_answers << QMessageBox::Yes;
        form->menuFileSaveClick();
        QCOMPARE(m_asked.size(), 2);
        QVERIFY(fx.read("u.txt") != bytes);
        form->procRefresh();
        QVERIFY(!ZunTest::focusedEdit(form)->doc().lossy().any());
    }

    void failedWriteKeepsOldFileAndDocumentUnsaved()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.txt");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old\n");
        }
        TZunEdit edit;
        QVERIFY(procLoadFile(&edit, path, "C.UTF-8").ok);
        typeAtEnd(&edit, "new\n");
        // The target became a folder: nothing may be written, the text stays unsaved.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(dir.path()).mkdir("a.txt"));
        QCOMPARE(procSaveFile(&edit, path, nullptr), SaveOutcome::Failed);
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked[0].text.contains(QStringLiteral("保存できませんでした")));
        QVERIFY(edit.isModified());
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(procSaveFile(&edit, dir.filePath("missing/b.txt"), nullptr), SaveOutcome::Failed);
        QCOMPARE(edit.FileName(), path);
    }

    void closeQuestions()
    {
        Fixture fx;
        auto form = startWithThreeEditedFiles(fx);
        QVERIFY(form);
        // Exit: Yes to the first, Yes to apply-to-all: all saved without further questions.
        m_answers << QMessageBox::Yes << QMessageBox::Yes;
        QVERIFY(form->close());
        QCOMPARE(m_asked.size(), 2);
        QCOMPARE(m_asked[0].caption, QStringLiteral("ファイル保存 : c.txt"));
        QCOMPARE(m_asked[0].text, QStringLiteral("ファイルが変更されています。\n保存しますか？"));
        QCOMPARE(m_asked[1].text, QStringLiteral("以降、全て同じ動作にする。"));
        for (const char* n : {"a.txt", "b.txt", "c.txt"})
            QCOMPARE(fx.read(n), QByteArray("x\nedit\n"));
    }

    void closeQuestionsAskAgainAndCancel()
    {
        Fixture fx;
        auto form = startWithThreeEditedFiles(fx);
        QVERIFY(form);
        // Yes then No (ask again) for c; No then Yes (apply to all) for b: b and a closed
        // unsaved without further questions.
        m_answers << QMessageBox::Yes << QMessageBox::No << QMessageBox::No << QMessageBox::Yes;
        QVERIFY(form->close());
        QCOMPARE(m_asked.size(), 4);
        QCOMPARE(fx.read("c.txt"), QByteArray("x\nedit\n"));
        QCOMPARE(fx.read("b.txt"), QByteArray("x\n"));
        QCOMPARE(fx.read("a.txt"), QByteArray("x\n"));

        // Cancel keeps the page and the program.
        auto again = fx.start();
        again->procRefresh();
        typeAtEnd(ZunTest::focusedEdit(again), "typed");
        m_asked.clear();
        m_answers << QMessageBox::Cancel;
        QVERIFY(!again->close());
        QCOMPARE(again->editPages()->count(), 1);
    }

    // A page whose save was declined or failed stays open with its text, whichever way it
    // was being closed; a saved one closes.
    void closeKeepsWhatWasNotWritten_data()
    {
        QTest::addColumn<QString>("outcome"); // saved, declined, failed
        QTest::addColumn<QString>("how");     // page, all, others, quit
        for (const char* outcome : {"saved", "declined", "failed"})
            for (const char* how : {"page", "all", "others", "quit"})
                QTest::addRow("%s, %s", outcome, how) << outcome << how;
    }
    void closeKeepsWhatWasNotWritten()
    {
        QFETCH(QString, outcome);
        QFETCH(QString, how);
        Fixture fx;
        fx.write("t.txt", "x\n");
        fx.write("other.txt", "o\n");
        auto form = fx.start();
        m_answers << QMessageBox::No; // the untitled page of the start
        form->menuFileCloseClick();
        QCOMPARE(form->editPages()->count(), 0);
        if (how == "others" || how == "all")
            QVERIFY(form->procOpenFile(fx.path("other.txt")));
        QVERIFY(form->procOpenFile(fx.path("t.txt")));
        form->procRefresh();
        QPointer<TZunEdit> edit = ZunTest::focusedEdit(form);
        if (how == "others") // the page of other.txt is the one kept
            form->editPages()->setCurrentIndex(0);
        if (outcome == "declined") {
            // Latin-1 cannot hold the face: the lossy question, answered No.
            edit->doc().setEncoding("iso88591");
            typeAtEnd(edit, QStringLiteral("😀\n"));
        } else {
            typeAtEnd(edit, "edit\n");
        }
        if (outcome == "failed") {
            // The file went away and the name chosen instead lies in a missing folder.
            QVERIFY(QFile::remove(fx.path("t.txt")));
            m_dialogAnswer = {true, {fx.path("missing/t.txt")}, 0};
        }
        m_boxes.otherwise = [](const MessageRequest& m) {
            if (m.text.startsWith(QStringLiteral("ファイルが変更されています")))
                return QMessageBox::Yes;
            if (m.buttons & QMessageBox::No)
                return QMessageBox::No; // apply to all: no; lossy: do not write
            return QMessageBox::Ok;
        };
        const int pages = form->editPages()->count();
        bool closed = true;
        if (how == "page")
            form->menuFileCloseClick();
        else if (how == "others")
            form->popMenuTabCloseAnotherTabClick();
        else
            closed = form->close();

        if (outcome == "saved") {
            QVERIFY(!edit);
            QCOMPARE(fx.read("t.txt"), QByteArray("x\nedit\n"));
            if (how == "all" || how == "quit")
                QVERIFY(closed);
            return;
        }
        QVERIFY2(edit, "the page with unwritten text was closed");
        QVERIFY(edit->text().contains(outcome == "declined" ? QStringLiteral("😀")
                                                            : QStringLiteral("edit")));
        QVERIFY(!edit->IsSaved());
        if (how == "all" || how == "quit")
            QVERIFY(!closed);
        if (how == "page")
            QCOMPARE(form->editPages()->count(), pages);
        QCOMPARE(fx.read("t.txt"), outcome == "failed" ? QByteArray() : QByteArray("x\n"));
        // A document whose file disappeared is saved under a name chosen from the
        // program's folder.
        if (outcome == "failed")
            QCOMPARE(m_dialogs.value(0).directory, form->probe().rootDir);
    }

    // A file opened while the close question is shown (a hand-over) does not take the
    // place of the page being closed.
    void pageOpenedDuringTheCloseQuestionStays()
    {
        Fixture fx;
        fx.write("a.txt", "a\n");
        fx.write("b.txt", "b\n");
        auto form = fx.start();
        QVERIFY(form->procOpenFile(fx.path("a.txt")));
        form->procRefresh();
        typeAtEnd(ZunTest::focusedEdit(form), "edit");
        QPointer<QWidget> pageA = form->currentPage();
        const int pages = form->editPages()->count();
        bool opened = false;
        ZunTest::MessageBoxes boxes([&](const MessageRequest&) {
            if (!opened)
                opened = form->procOpenFile(fx.path("b.txt"));
            return QMessageBox::No;
        });
        form->menuFileCloseClick();
        QVERIFY(opened);
        QVERIFY(!pageA);
        QCOMPARE(form->editPages()->count(), pages);
        QCOMPARE(form->editPages()->tabText(form->editPages()->count() - 1), QStringLiteral("b.txt"));
        QCOMPARE(fx.read("a.txt"), QByteArray("a\n"));
    }

    void emptyAndNewFilesAreUtf8()
    {
        Fixture fx;
        fx.write("empty.txt", "");
        auto form = fx.start();
        form->procRefresh();
        QCOMPARE(form->procGetStatusBarString(4), QStringLiteral("UTF8"));
        QVERIFY(form->procOpenFile(fx.path("empty.txt")));
        QCOMPARE(form->procGetStatusBarString(4), QStringLiteral("UTF8"));
        QVERIFY(!form->editPages()->tabIcon(form->editPages()->currentIndex()).isNull());
    }

    void untitledSaveAsCompletesExtension()
    {
        Fixture fx;
        auto form = fx.start();
        form->procRefresh();
        QCOMPARE(ZunTest::currentCaption(form), QStringLiteral("Zunforo0.txt"));
        form->procNewFile();
        QCOMPARE(ZunTest::currentCaption(form), QStringLiteral("Zunforo1.txt"));
        typeAtEnd(ZunTest::focusedEdit(form), "hello");
        m_dialogAnswer = {true, {fx.path("notes")}, 1}; // "txt (*.txt *.log)"
        form->menuFileSaveClick();
        QCOMPARE(m_dialogs.size(), 1);
        QVERIFY(m_dialogs[0].save);
        QCOMPARE(m_dialogs[0].fileName, QStringLiteral("Zunforo1.txt"));
        QCOMPARE(fx.read("notes.txt"), QByteArray("hello"));
        QCOMPARE(form->editPages()->tabText(form->editPages()->currentIndex()),
                 QStringLiteral("notes.txt"));
        QCOMPARE(form->probe().fileHistory.value(0), fx.path("notes.txt"));
        // Cancelled dialog: nothing written, the page stays unsaved.
        form->procNewFile();
        typeAtEnd(ZunTest::focusedEdit(form), "x");
        m_dialogAnswer = {};
        form->menuFileSaveClick();
        QVERIFY(!form->funcEditObjectSaved());
    }

    // The name dialog runs an event loop: a hand-over may open another page meanwhile. The
    // page that asked for the name is written and renamed, not the one current after.
    void saveWritesThePageThatAskedForTheName_data()
    {
        QTest::addColumn<bool>("untitled");
        QTest::newRow("save as of a file") << false;
        QTest::newRow("first save of an untitled page") << true;
    }
    void saveWritesThePageThatAskedForTheName()
    {
        Fixture fx;
        fx.write("a.txt", "first");
        fx.write("other.txt", "other\n");
        auto form = fx.start();
        if (ZUN_DATA(bool, untitled)) {
            form->procNewFile();
            typeAtEnd(ZunTest::focusedEdit(form), "first");
        } else {
            QVERIFY(form->procOpenFile(fx.path("a.txt")));
        }
        const int asking = form->editPages()->currentIndex();
        TForm1Zunfor* window = form.get();
        setFileDialogHook([&](const FileDialogRequest&) {
            window->procOpenFile(fx.path("other.txt"));
            return FileDialogAnswer{true, {fx.path("named.txt")}, 0};
        });
        if (ZUN_DATA(bool, untitled))
            form->menuFileSaveClick();
        else
            form->menuFileSaveAsClick();
        QCOMPARE(fx.read("named.txt"), QByteArray("first"));
        QCOMPARE(fx.read("other.txt"), QByteArray("other\n"));
        QCOMPARE(form->editPages()->tabText(asking), QStringLiteral("named.txt"));
        const int other = form->editPages()->count() - 1;
        QVERIFY(other != asking);
        QCOMPARE(form->editPages()->tabText(other), QStringLiteral("other.txt"));
        QCOMPARE(ZunTest::pageAt(form, other)->document().fileName(), fx.path("other.txt"));
    }

    void extensionRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("saved");
        QTest::newRow("txt filter") << "/d/notes" << 1 << "/d/notes.txt";
        QTest::newRow("all files") << "/d/notes" << 0 << "/d/notes";
        QTest::newRow("single pattern") << "/d/data" << 8 << "/d/data.xml";
        QTest::newRow("typed extension kept") << "/d/a.log" << 1 << "/d/a.log";
        QTest::newRow("dot folder") << "/d.x/notes" << 5 << "/d.x/notes.c";
    }
    void extensionRules()
    {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QCOMPARE(completeExtension(typed, filter), ZUN_DATA(QString, saved));
    }

    void filterPreselection()
    {
        QCOMPARE(openFilterForExtension("PAS"), 2);
        QCOMPARE(openFilterForExtension("h"), 5);
        QCOMPARE(openFilterForExtension("zzz"), 0);
        QCOMPARE(saveFilterForExtension(".c"), 5);
        QCOMPARE(saveFilterForExtension(".htm"), 7);
    }

    void recentList()
    {
        QStringList l;
        for (int i = 0; i < 11; ++i)
            addRecent(l, QStringLiteral("/f%1").arg(i));
        QCOMPARE(l.size(), 10);
        QCOMPARE(l.first(), QStringLiteral("/f10"));
        QVERIFY(!l.contains("/f0"));
        addRecent(l, "/F5");
        QCOMPARE(l.first(), QStringLiteral("/F5"));
        QCOMPARE(l.size(), 10);
        QVERIFY(!l.contains("/f5"));
    }

    // The file's time five seconds past the document's stamp: a write in the same
    // millisecond as the load would not look like an outside change.
    static void movedOnFiveSeconds(const Zun::Document& doc)
    {
        QFile f(doc.fileName());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::fromMSecsSinceEpoch(doc.fileStamp() + 5000),
                              QFileDevice::FileModificationTime));
    }

    void outsideChange()
    {
        Fixture fx;
        fx.write("a.txt", "one\n");
        auto form = fx.start();
        QVERIFY(form->procOpenFile(fx.path("a.txt")));
        form->procRefresh();
        TZunEdit* edit = ZunTest::focusedEdit(form);
        // Unedited: reloaded without a word, caret kept.
        edit->setCursorPosition(0, 2);
        fx.write("a.txt", "two\nlines\n");
        movedOnFiveSeconds(edit->doc());
        form->procCheckEditObjectUpdated(true);
        QCOMPARE(edit->text(), QStringLiteral("two\nlines\n"));
        QCOMPARE(edit->caretColumn(), 3);
        QVERIFY(m_asked.isEmpty());
        // Edited: asked first; No keeps the edit and asks no more for that change.
        typeAtEnd(edit, "mine");
        movedOnFiveSeconds(edit->doc());
        m_answers << QMessageBox::No;
        form->procCheckEditObjectUpdated(true);
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(edit->text().endsWith("mine"));
        form->procCheckEditObjectUpdated(true);
        QCOMPARE(m_asked.size(), 1);
    }

    void encodingConversionRewritesFile()
    {
        Fixture fx;
        fx.write("a.txt", "caf\xC3\xA9\n");
        auto form = fx.start();
        QVERIFY(form->procOpenFile(fx.path("a.txt")));
        form->procRefresh();
        form->menuFileEncodingOnPopupClick(1); // iso88591
        QCOMPARE(fx.read("a.txt"), QByteArray("caf\xE9\n"));
        QCOMPARE(ZunTest::focusedEdit(form)->EncodingName(), QStringLiteral("ISO88591"));
        QCOMPARE(form->procGetStatusBarString(4), QStringLiteral("ISO88591"));
        form->menuFileConvertLineEndingOnPopupClick(2); // CRLF
        QCOMPARE(fx.read("a.txt"), QByteArray("caf\xE9\r\n"));
        QCOMPARE(form->procGetStatusBarString(3), QStringLiteral("CRLF"));
        // Read-only documents are refused with the status text and a message.
        ZunTest::focusedEdit(form)->setReadOnly(true);
        form->menuFileEncodingOnPopupClick(0);
        QCOMPARE(form->procGetStatusBarString(6), QStringLiteral("文字コード変換エラー！"));
        QCOMPARE(m_asked.last().text,
                 QStringLiteral("ファイルが読み取り専用の為、変換できませんでした。"));
        QCOMPARE(fx.read("a.txt"), QByteArray("caf\xE9\r\n"));
    }

    void closeOtherTabsKeepsActive()
    {
        Fixture fx;
        auto form = fx.start();
        form->procNewFile();
        form->procNewFile();
        form->procNewFile();
        TZunPageControl* pages = form->editPages();
        pages->setCurrentIndex(2);
        QWidget* keep = pages->widget(2);
        form->popMenuTabCloseAnotherTabClick();
        QCOMPARE(pages->count(), 1);
        QCOMPARE(pages->widget(0), keep);
        QCOMPARE(pages->FocusChildList.size(), 1);
    }

    void hiddenFileOpensReadOnly()
    {
        Fixture fx;
        fx.write(".hidden", "x\n");
        auto form = fx.start();
        QVERIFY(form->procOpenFile(fx.path(".hidden")));
        form->procRefresh();
        QVERIFY(ZunTest::focusedEdit(form)->isReadOnly());
        QCOMPARE(ZunTest::focusedEdit(form)->ReadOnlyText(), QStringLiteral("読み取り専用"));
        QCOMPARE(form->procGetStatusBarString(5), QStringLiteral("読み取り専用"));
    }

    // Nothing but a regular file becomes a page, and nothing else is read: opening a
    // pipe would wait for a writer for ever.
    void onlyRegularFilesOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "nothere.txt" << "ファイルは見つかりません。";
        QTest::newRow("folder") << "folder" << "これはフォルダです。";
        QTest::newRow("named pipe") << "pipe" << "通常のファイルではありません";
    }
    void onlyRegularFilesOpen()
    {
        QFETCH(QString, name);
        Fixture fx;
        QVERIFY(QDir(fx.path("")).mkdir("folder"));
        QCOMPARE(::mkfifo(QFile::encodeName(fx.path("pipe")).constData(), 0600), 0);
        auto form = fx.start();
        const int pages = form->editPages()->count();
        for (bool binary : {false, true}) {
            m_asked.clear();
            QVERIFY(binary ? !form->procOpenBinaryFile(fx.path(name))
                           : !form->procOpenFile(fx.path(name)));
            QCOMPARE(form->editPages()->count(), pages);
            QCOMPARE(m_asked.size(), 1);
            const QStringList lines = m_asked.last().text.split(u'\n');
            QCOMPARE(lines.first(), QStringLiteral("ファイルを開けませんでした。"));
            QVERIFY2(lines.last().startsWith(ZUN_DATA(QString, reason)), qPrintable(lines.last()));
        }
    }

    // A file read into the editor piece by piece shows what loading its whole text shows:
    // the same text, the same rows for long lines, and a saved page.
    void fileLoadsLikeItsWholeText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("sameRows");
        const qsizetype piece = TextPieces::PieceBytes;
        QByteArray japanese = QByteArray("日本語の行です。\r\n").repeated(piece / 20);
        QTest::newRow("japanese crlf over pieces") << japanese << true;
        QByteArray megaLines;
        for (int i = 0; i < 20; ++i)
            megaLines += QByteArray("word ").repeated(200'000) + "\n";
        QTest::newRow("lines of a megabyte") << megaLines << true;
        // A line longer than a piece: its rows restart where a piece starts.
        QTest::newRow("one line longer than a piece")
            << QByteArray("あいう ").repeated(piece / 5) + "end\n"
            << false;
        QTest::newRow("cr only, no rows") << QByteArray("a line\r").repeated(piece / 4) << true;
    }
    void fileLoadsLikeItsWholeText()
    {
        QFETCH(QByteArray, bytes);
        Fixture fx;
        fx.write("f.txt", bytes);
        TZunEdit whole;
        whole.loadUtf8(bytes);
        TZunEdit edit;
        QVERIFY(procLoadFile(&edit, fx.path("f.txt")).ok);
        QVERIFY(documentText(&edit) == bytes);
        QVERIFY(edit.IsSaved());
        QCOMPARE(edit.doc().encodingName(), QStringLiteral("UTF8"));
        QCOMPARE(edit.doc().softBreakRows() > 0, whole.doc().softBreakRows() > 0);
        if (ZUN_DATA(bool, sameRows)) {
            QCOMPARE(edit.doc().softBreakRows(), whole.doc().softBreakRows());
            QVERIFY(editorText(&edit) == editorText(&whole));
        }
        // No row is longer than a long line may be.
        for (int line = 0; line < edit.lines(); ++line)
            QVERIFY2(edit.SendScintilla(QsciScintillaBase::SCI_LINELENGTH, line) <=
                         SoftBreakLimits{}.lineBytes + 2,
                     qPrintable(QString::number(line)));
    }

    // Opening reads a plain file once, as it comes; a file that turns out otherwise after
    // the first piece is read again the careful way. Either way the page ends as the
    // careful load leaves it: text, encoding, line ending and its mix, what could not be
    // read, and the digest a recovery journal stands on.
    void fileLoadsLikeTheCarefulLoad_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const qsizetype piece = TextPieces::PieceBytes;
        const QByteArray ascii = QByteArray("int x = 1; // note\n").repeated(piece / 19 + 10);
        const QByteArray crlf = QByteArray("日本語の行です。\r\n").repeated(piece / 20 + 10);
        QTest::newRow("plain lf") << ascii;
        QTest::newRow("crlf, then lf after the first piece") << crlf + "a\nb\n";
        QTest::newRow("a long line after the first piece")
            << ascii + QByteArray("word ").repeated(20'000) + "\n";
        QTest::newRow("a long line, then a lone cr after the first piece")
            << QByteArray("word ").repeated(20'000) + "\n" + ascii + "a\rb\n";
        QTest::newRow("a line longer than a piece") << ascii + QByteArray(piece * 2, 'a') + ascii;
        QTest::newRow("cr only with a long line after the first piece")
            << QByteArray("a line\r").repeated(piece / 7 + 10) +
                   QByteArray("word ").repeated(20'000);
        QTest::newRow("shift_jis after the first piece") << ascii + "\x93\xfa\x96\x7b\n";
        QTest::newRow("an escape after the first piece") << ascii + "\x1B$B$\"\x1B(B\n";
        QTest::newRow("an invalid byte after the first piece")
            << ascii + QByteArray("\xff").repeated(3) + "\n";
    }
    void fileLoadsLikeTheCarefulLoad()
    {
        QFETCH(QByteArray, bytes);
        Fixture fx;
        fx.write("f.txt", bytes);
        Document careful;
        const LoadOutcome expected = careful.load(fx.path("f.txt"));
        QVERIFY(expected.ok());
        TZunEdit edit;
        QVERIFY(procLoadFile(&edit, fx.path("f.txt")).ok);
        // Text whose breaks are all CRs is shown with LFs when it has rows.
        const QByteArray shown = documentText(&edit);
        QVERIFY(shown == expected.text || (careful.lineEndingName() == u"CR" &&
                                           withLineBreaks(shown, "\r") == expected.text));
        QVERIFY(edit.IsSaved());
        const Document& doc = edit.doc();
        QCOMPARE(doc.encodingName(), careful.encodingName());
        QCOMPARE(doc.lineEndingName(), careful.lineEndingName());
        QCOMPARE(doc.lossy().mixedLineEndings, careful.lossy().mixedLineEndings);
        QCOMPARE(doc.lossy().invalidBytes, careful.lossy().invalidBytes);
        QCOMPARE(doc.loadedFile().hash, fastHash(bytes));
        QCOMPARE(doc.loadedFile().size, bytes.size());
        QCOMPARE(doc.softBreakRows() > 0,
                 wantsSoftBreaks(expected.text) || shownInRowsChangesBreaks(expected.text));
        QCOMPARE(edit.eolMode(), [&] {
            TZunEdit other;
            other.doc().setLineEnding(careful.lineEndingName());
            other.doc().setSoftBreakRows(doc.softBreakRows());
            other.applyLineEnding();
            return other.eolMode();
        }());
    }

    // A text beyond what the editor can address is offered as a binary page, never loaded.
    void tooLargeTextIsOfferedAsBinary()
    {
        Fixture fx;
        fx.write("big.txt", QByteArray(100, 'x'));
        TZunEdit edit;
        const LoadResult r = procLoadFile(&edit, fx.path("big.txt"), QString(), 99);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, LoadError::TooLarge);
        QCOMPARE(edit.length(), 0);
        QVERIFY(edit.FileName().isEmpty());
    }
};

ZUN_TEST(TestDocuments)
#include "tst_documents.moc"
