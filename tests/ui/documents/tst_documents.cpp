#include "app/ui/zunMainForm.h"
#include "config/core/cfgstore.h"
#include "documents/core/filetypes.h"
#include "documents/ui/zunAppPage.h"
#include "documents/ui/zunDocumentIo.h"
#include "editor/ui/zunEditPage.h"
#include "tools/ui/zunFileDialog.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zuntest.h"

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
    QList<MessageRequest> m_asked;
    QList<QMessageBox::StandardButton> m_answers;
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
            typeAtEnd(form->FocusedEdit, "edit\n");
        }
        return form;
    }

private slots:
    void init()
    {
        m_asked.clear();
        m_answers.clear();
        m_dialogs.clear();
        m_dialogAnswer = {};
        setMessageHook([this](const MessageRequest& m) {
            m_asked << m;
            return m_answers.isEmpty() ? QMessageBox::Ok : m_answers.takeFirst();
        });
        setFileDialogHook([this](const FileDialogRequest& r) {
            m_dialogs << r;
            return m_dialogAnswer;
        });
        qputenv("LC_ALL", "C.UTF-8");
    }
    void cleanup()
    {
        setMessageHook({});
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
        QCOMPARE(edit.EncodingName, ZUN_DATA(QString, encoding));
        QCOMPARE(edit.LineEndingName, ZUN_DATA(QString, lineEnding));
        QVERIFY(edit.IsSaved && !edit.isModified());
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
        QVERIFY(form->procOpenFile(form->PendingFilePos.fileName));
        form->procRefresh();
        TZunEdit* edit = form->FocusedEdit;
        QCOMPARE(edit->EncodingName, QStringLiteral("CP932"));
        QCOMPARE(edit->LineEndingName, QStringLiteral("LF"));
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
        QCOMPARE(edit.FileName, path);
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
        typeAtEnd(again->FocusedEdit, "typed");
        m_asked.clear();
        m_answers << QMessageBox::Cancel;
        QVERIFY(!again->close());
        QCOMPARE(again->editPages()->count(), 1);
    }

    void untitledSaveAsCompletesExtension()
    {
        Fixture fx;
        auto form = fx.start();
        form->procRefresh();
        QCOMPARE(form->CurrentCaption, QStringLiteral("Zunforo0.txt"));
        form->procNewFile();
        QCOMPARE(form->CurrentCaption, QStringLiteral("Zunforo1.txt"));
        typeAtEnd(form->FocusedEdit, "hello");
        m_dialogAnswer = {true, {fx.path("notes")}, 1}; // "txt (*.txt *.log)"
        form->menuFileSaveClick();
        QCOMPARE(m_dialogs.size(), 1);
        QVERIFY(m_dialogs[0].save);
        QCOMPARE(m_dialogs[0].fileName, QStringLiteral("Zunforo1.txt"));
        QCOMPARE(fx.read("notes.txt"), QByteArray("hello"));
        QCOMPARE(form->editPages()->tabText(form->editPages()->currentIndex()),
                 QStringLiteral("notes.txt"));
        QCOMPARE(form->FileHistory.value(0), fx.path("notes.txt"));
        // Cancelled dialog: nothing written, the page stays unsaved.
        form->procNewFile();
        typeAtEnd(form->FocusedEdit, "x");
        m_dialogAnswer = {};
        form->menuFileSaveClick();
        QVERIFY(!form->funcEditObjectSaved());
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

    void outsideChange()
    {
        Fixture fx;
        fx.write("a.txt", "one\n");
        auto form = fx.start();
        QVERIFY(form->procOpenFile(fx.path("a.txt")));
        form->procRefresh();
        TZunEdit* edit = form->FocusedEdit;
        // Unedited: reloaded without a word, caret kept.
        edit->setCursorPosition(0, 2);
        edit->FileStamp -= 5000;
        fx.write("a.txt", "two\nlines\n");
        form->procCheckEditObjectUpdated(true);
        QCOMPARE(edit->text(), QStringLiteral("two\nlines\n"));
        QCOMPARE(edit->caretColumn(), 3);
        QVERIFY(m_asked.isEmpty());
        // Edited: asked first; No keeps the edit and asks no more for that change.
        typeAtEnd(edit, "mine");
        edit->FileStamp -= 5000;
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
        QCOMPARE(form->FocusedEdit->EncodingName, QStringLiteral("ISO88591"));
        QCOMPARE(form->procGetStatusBarString(4), QStringLiteral("ISO88591"));
        form->menuFileConvertLineEndingOnPopupClick(2); // CRLF
        QCOMPARE(fx.read("a.txt"), QByteArray("caf\xE9\r\n"));
        QCOMPARE(form->procGetStatusBarString(3), QStringLiteral("CRLF"));
        // Read-only documents are refused with the status text and a message.
        form->FocusedEdit->setReadOnly(true);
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
        QVERIFY(form->FocusedEdit->isReadOnly());
        QCOMPARE(form->FocusedEdit->ReadOnlyText, QStringLiteral("読み取り専用"));
        QCOMPARE(form->procGetStatusBarString(5), QStringLiteral("読み取り専用"));
    }

    void missingFileIsRefused()
    {
        Fixture fx;
        auto form = fx.start();
        const int pages = form->editPages()->count();
        QVERIFY(!form->procOpenFile(fx.path("nothere.txt")));
        QCOMPARE(form->editPages()->count(), pages);
        QCOMPARE(m_asked.last().text, QStringLiteral("ファイルを開けませんでした。"));
    }
};

ZUN_TEST(TestDocuments)
#include "tst_documents.moc"
