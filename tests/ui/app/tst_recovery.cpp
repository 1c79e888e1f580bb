#include "app/ui/zunMainForm.h"
#include "app/ui/zunMainFormRecovery.h"
#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunDocumentIo.h"
#include "editor/ui/zunEditPage.h"
#include "recovery/core/recoveryfile.h"
#include "tools/core/windowparts.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zunmessages.h"
#include "zunpages.h"
#include "zunrecoveryfiles.h"
#include "zuntest.h"

#include <QElapsedTimer>
#include <memory>

using namespace Zun;

namespace {

struct Fixture {
    ZunTest::Installation inst;
    QString root() const { return inst.path("state/recovery"); }
    std::unique_ptr<TForm1Zunfor> start() const
    {
        TForm1Zunfor::Options o;
        o.programDir = inst.path("bin");
        o.registerInstance = false;
        o.recoveryDir = root();
        return std::make_unique<TForm1Zunfor>(o);
    }
    // `bytes` opened from doc.txt in `form`: its editor and its recovery file's path.
    std::pair<TZunEdit*, QString> openDoc(TForm1Zunfor* form, const QByteArray& bytes) const
    {
        inst.write("doc.txt", bytes);
        if (!form->procOpenFile(inst.path("doc.txt")))
            return {};
        form->procRefresh();
        TZunEdit* edit = ZunTest::focusedEdit(form);
        return {edit, form->recoveryKeeper()->fileOf(edit->docHandle())};
    }
    // A folder as an instance that was killed leaves it.
    QString deadSession(const QList<std::pair<RecoveryHeader, QByteArray>>& files) const
    {
        return ZunTest::writeDeadSession(root(), files);
    }
};

RecoveryHeader header(const QString& fileName, const QString& caption, const QString& encoding)
{
    RecoveryHeader h;
    h.fileName = fileName;
    h.caption = caption;
    h.encodingName = encoding;
    h.lineEndingName = QStringLiteral("LF");
    h.written = QDateTime::currentDateTimeUtc();
    return h;
}

void typeAtEnd(TZunEdit* edit, const QString& text)
{
    edit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    edit->insert(text);
}

QStringList zrecFiles(const QString& folder)
{
    return QDir(folder).entryList({"*.zrec"}, QDir::Files, QDir::Name);
}

TZunEdit* pageEditor(TForm1Zunfor* form, int index)
{
    return ZunTest::pageAt(form, index)->mainEdit();
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT
private:
    ZunTest::MessageBoxes m_boxes{ZunTest::firstOffered({QMessageBox::Ok}, QMessageBox::No)};
    QList<MessageRequest>& m_asked = m_boxes.asked;
    QList<QMessageBox::StandardButton>& m_answers = m_boxes.answers;

private slots:
    void init() { m_boxes.clear(); }

    // The editor's own edits, undo and redo among them, reach the journal as the
    // editor made them: replayed on the file, they give the editor's text, display rows
    // of a long line taken out, and no copy of the text was written.
    void editorEditsReplayToItsText_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("base");
        QTest::newRow("short lines") << QByteArray("one\ntwo\nthree\n") << int(RecoveryBase::File);
        QTest::newRow("long line shown in rows")
            << QByteArray("head\n") + QByteArray(30000, 'x') + "\ntail\n"
            << int(RecoveryBase::File);
        // Read in pieces, a line longer than a piece has its rows cut otherwise than a
        // restore cuts the whole file: the journal stands on a copy of the text.
        QTest::newRow("multibyte line longer than a piece")
            << QByteArray("head\n") +
                   QString(QStringLiteral("日本語ab")).repeated(300000).toUtf8() + "\ntail\n"
            << int(RecoveryBase::Text);
    }
    void editorEditsReplayToItsText()
    {
        QFETCH(QByteArray, file);
        Fixture fx;
        auto form = fx.start();
        const auto [edit, path] = fx.openDoc(form.get(), file);
        QVERIFY(edit);
        typeAtEnd(edit, QStringLiteral("日本"));
        edit->SendScintilla(QsciScintillaBase::SCI_SETSEL, 2L, 12L);
        edit->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, 0UL, "replaced\r\n");
        edit->SendScintilla(QsciScintillaBase::SCI_SETSEL, 8000L, 8100L);
        edit->SendScintilla(QsciScintillaBase::SCI_CLEAR);
        edit->undo();
        edit->undo();
        edit->redo();
        edit->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 1L);
        QTest::keyClicks(edit, "k");
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Return);
        form->recoveryKeeper()->snapshotNow();
        form->recoveryKeeper()->waitWritten();
        const RecoveryRead r = readRecoveryFile(path);
        QVERIFY2(r.ok, qPrintable(r.problem));
        QCOMPARE(int(r.header.base), ZUN_DATA(int, base));
        if (r.header.base == RecoveryBase::File)
            QVERIFY(r.edits.size() >= 6);
        QCOMPARE(Zun::recoveredTextOf(path), documentText(edit));
    }

    // After a save, the journal of the next edits stands on the saved file, as after a
    // load, unless a load of that file would not give back the editor's text.
    void editsAfterASaveStandOnTheSavedFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("base");
        QTest::newRow("short lines") << QByteArray("one\ntwo\n") << int(RecoveryBase::File);
        QTest::newRow("long line shown in rows")
            << QByteArray("head\n") + QByteArray(30000, 'x') + "\n"
            << int(RecoveryBase::Text);
    }
    void editsAfterASaveStandOnTheSavedFile()
    {
        QFETCH(QByteArray, file);
        Fixture fx;
        auto form = fx.start();
        const auto [edit, path] = fx.openDoc(form.get(), file);
        QVERIFY(edit);
        typeAtEnd(edit, QStringLiteral("saved"));
        form->menuFileSaveClick();
        QCoreApplication::processEvents();
        typeAtEnd(edit, QStringLiteral("日本"));
        edit->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 1L);
        QTest::keyClick(edit, Qt::Key_Return);
        form->recoveryKeeper()->snapshotNow();
        form->recoveryKeeper()->waitWritten();
        const RecoveryRead r = readRecoveryFile(path);
        QVERIFY2(r.ok, qPrintable(r.problem));
        QCOMPARE(int(r.header.base), ZUN_DATA(int, base));
        QCOMPARE(Zun::recoveredTextOf(path), documentText(edit));
    }

    // Typing reaches the page's recovery file within two seconds, with what is needed to
    // show the page again; typing on does not put the write off.
    void changesReachTheFileWithinTwoSeconds_data()
    {
        QTest::addColumn<QByteArray>("file"); // "" for the untitled page of the start
        QTest::addColumn<QString>("lineEnding");
        QTest::newRow("untitled page") << QByteArray() << "CRLF";
        QTest::newRow("file with LF") << QByteArray("one\ntwo\n") << "LF";
        QTest::newRow("long line shown in rows") << QByteArray(30000, 'x') + "\n"
                                                 << "LF";
    }
    void changesReachTheFileWithinTwoSeconds()
    {
        QFETCH(QByteArray, file);
        Fixture fx;
        auto form = fx.start();
        QVERIFY(form->recoveryKeeper() && form->recoveryKeeper()->isOpen());
        if (!file.isEmpty()) {
            fx.inst.write("doc.txt", file);
            QVERIFY(form->procOpenFile(fx.inst.path("doc.txt")));
        }
        form->procRefresh();
        TZunEdit* edit = ZunTest::focusedEdit(form);
        const QString path = form->recoveryKeeper()->fileOf(edit->docHandle());
        QElapsedTimer clock;
        clock.start();
        typeAtEnd(edit, "a");
        // Keys every 100 ms for 1.5 s: the file must not wait for a pause.
        for (int i = 0; i < 15; ++i) {
            QTest::qWait(100);
            typeAtEnd(edit, "b");
        }
        QVERIFY(QTest::qWaitFor([&] { return readRecoveryFile(path).ok; }, 2500));
        QVERIFY2(clock.elapsed() <= 2600, qPrintable(QString::number(clock.elapsed())));
        form->recoveryKeeper()->snapshotNow();
        form->recoveryKeeper()->waitWritten();
        const RecoveryRead r = readRecoveryFile(path);
        QVERIFY(r.ok);
        // The file's text: display rows of long lines are not in it.
        QCOMPARE(Zun::recoveredTextOf(path), documentText(edit));
        QCOMPARE(r.header.fileName, edit->FileName());
        QCOMPARE(r.header.caption, ZunTest::currentCaption(form));
        QCOMPARE(r.header.encodingName, QStringLiteral("UTF8"));
        QFETCH(QString, lineEnding);
        QCOMPARE(r.header.lineEndingName, lineEnding);
    }

    // Whatever ends the unsaved state of a page ends its recovery file; an orderly end
    // of the window leaves no folder behind.
    void savedOrClosedLeavesNoFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("save") << "save";
        QTest::newRow("close, not saving") << "close";
        QTest::newRow("window closed") << "exit";
    }
    void savedOrClosedLeavesNoFile()
    {
        QFETCH(QString, how);
        Fixture fx;
        fx.inst.write("doc.txt", "text\n");
        auto form = fx.start();
        QVERIFY(form->procOpenFile(fx.inst.path("doc.txt")));
        form->procRefresh();
        TZunEdit* edit = ZunTest::focusedEdit(form);
        const QString session = form->recoveryKeeper()->sessionFolder();
        const QString path = form->recoveryKeeper()->fileOf(edit->docHandle());
        typeAtEnd(edit, "more");
        form->recoveryKeeper()->snapshotNow();
        form->recoveryKeeper()->waitWritten();
        QVERIFY(QFile::exists(path));
        if (how == "save") {
            form->menuFileSaveClick();
        } else if (how == "close") {
            m_answers << QMessageBox::No;
            form->menuFileCloseClick();
        } else {
            form.reset();
            QVERIFY(!QFileInfo::exists(session));
            return;
        }
        QCoreApplication::processEvents();
        form->recoveryKeeper()->snapshotNow();
        form->recoveryKeeper()->waitWritten();
        QVERIFY(!QFile::exists(path));
        QCOMPARE(zrecFiles(session), QStringList());
    }

    // One question at start lists what a killed instance left; each answer does its part
    // and a damaged file is reported and kept whatever the answer.
    void offeredAtStart_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QStringList>("leftInOrphan");
        QTest::newRow("restore") << QMessageBox::Yes << QStringList{"3.zrec"};
        QTest::newRow("later") << QMessageBox::No << QStringList{"1.zrec", "2.zrec", "3.zrec"};
        QTest::newRow("discard") << QMessageBox::Discard << QStringList{"3.zrec"};
    }
    void offeredAtStart()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QStringList, leftInOrphan);
        Fixture fx;
        fx.inst.write("doc.txt", "on disk\n");
        const QString doc = fx.inst.path("doc.txt");
        const QString orphan =
            fx.deadSession({{header(doc, "doc.txt", "EUC-JP"), "recovered 日本\n"},
                            {header(QString(), "Zunforo3.txt", "UTF8"), "untitled text"}});
        fx.inst.write("state/recovery/999-killed/3.zrec", "ZunforoEE-Recovery 1\n{}");

        m_answers << answer;
        auto form = fx.start();
        QCOMPARE(m_asked.size(), 1);
        const QString question = m_asked.first().text;
        QVERIFY(question.contains(QDir::toNativeSeparators(doc)));
        QVERIFY(question.contains("Zunforo3.txt"));
        QVERIFY(question.contains(QDir::toNativeSeparators(orphan + "/3.zrec")));
        QCOMPARE(m_asked.first().buttons,
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Discard);
        QCOMPARE(zrecFiles(orphan), leftInOrphan);
        QCOMPARE(fx.inst.read("doc.txt"), QByteArray("on disk\n"));

        TZunPageControl* pages = form->editPages();
        if (answer != QMessageBox::Yes) {
            QCOMPARE(pages->count(), 1); // the untitled page of the start
            return;
        }
        QCOMPARE(pages->count(), 3);
        TZunEdit* restored = pageEditor(form.get(), 1);
        QCOMPARE(restored->text(), QStringLiteral("recovered 日本\n"));
        QCOMPARE(restored->FileName(), doc);
        QCOMPARE(restored->EncodingName(), QStringLiteral("EUC-JP"));
        QCOMPARE(restored->LineEndingName(), QStringLiteral("LF"));
        QCOMPARE(pageEditor(form.get(), 2)->text(), QStringLiteral("untitled text"));
        QVERIFY(pageEditor(form.get(), 2)->FileName().isEmpty());
        form->procRefresh();
        QCOMPARE(form->procGetStatusBarString(StatusPanel::Unsaved), QStringLiteral("*"));
        // Undo goes back to the file as it is on disk.
        pages->setCurrentIndex(1);
        form->procRefresh();
        QVERIFY(!form->funcEditObjectSaved());
        QCOMPARE(form->procGetStatusBarString(StatusPanel::Encoding), QStringLiteral("EUC-JP"));
        restored->undo();
        QCOMPARE(restored->text(), QStringLiteral("on disk\n"));
        restored->redo();
        // The restored pages' files moved into the new session; saving writes the file in
        // its recorded encoding and ends the recovery file.
        const QString own = form->recoveryKeeper()->fileOf(restored->docHandle());
        QVERIFY(QFile::exists(own));
        ZunTest::focusedEdit(form)->setFocus();
        form->menuFileSaveClick();
        QCOMPARE(fx.inst.read("doc.txt"), QByteArray("recovered \xC6\xFC\xCB\xDC\n"));
        QCoreApplication::processEvents();
        form->recoveryKeeper()->waitWritten();
        QVERIFY(!QFile::exists(own));
    }

    // A recovered long line is shown in rows as a loaded one; undo goes back to the file on
    // disk, itself in rows; each is saved whole.
    void restoredLongLineIsShownInRows()
    {
        Fixture fx;
        const QByteArray disk = QByteArray(20000, 'd') + "\n";
        const QByteArray recovered = QByteArray(30000, 'r') + "\n";
        fx.inst.write("doc.txt", disk);
        const QString doc = fx.inst.path("doc.txt");
        fx.deadSession({{header(doc, "doc.txt", "UTF8"), recovered}});
        m_answers << QMessageBox::Yes;
        auto form = fx.start();
        TZunEdit* restored = pageEditor(form.get(), 1);
        QVERIFY(restored->doc().softBreakRows() > 0);
        QVERIFY(restored->lines() > 10);
        QCOMPARE(documentText(restored), recovered);
        restored->undo();
        QCOMPARE(documentText(restored), disk);
        restored->redo();
        form->editPages()->setCurrentIndex(1);
        form->procRefresh();
        ZunTest::focusedEdit(form)->setFocus();
        form->menuFileSaveClick();
        QCOMPARE(fx.inst.read("doc.txt"), recovered);
    }

    void restoredFileThatIsGoneKeepsItsName()
    {
        Fixture fx;
        const QString gone = fx.inst.path("gone.txt");
        fx.deadSession({{header(gone, "gone.txt", "UTF8"), "kept text"}});
        m_answers << QMessageBox::Yes;
        auto form = fx.start();
        QCOMPARE(form->editPages()->count(), 2);
        TZunEdit* edit = pageEditor(form.get(), 1);
        QCOMPARE(edit->text(), QStringLiteral("kept text"));
        QCOMPARE(edit->FileName(), gone);
        QCOMPARE(form->editPages()->tabText(1), QStringLiteral("gone.txt"));
        QVERIFY(!QFile::exists(gone)); // nothing is written by itself
    }

    // A file that opens read-only (hidden files do, for root too) still shows the
    // recovered text, and stays read-only.
    void restoredOverAReadOnlyFile()
    {
        Fixture fx;
        fx.inst.write(".hidden.txt", "on disk\n");
        const QString doc = fx.inst.path(".hidden.txt");
        fx.deadSession({{header(doc, ".hidden.txt", "UTF8"), "recovered\n"}});
        m_answers << QMessageBox::Yes;
        auto form = fx.start();
        QCOMPARE(form->editPages()->count(), 2);
        TZunEdit* restored = pageEditor(form.get(), 1);
        QVERIFY(restored->isReadOnly());
        QCOMPARE(restored->text(), QStringLiteral("recovered\n"));
        QVERIFY(!restored->IsSaved());
    }

    void onlyDamagedFilesAreReportedAndKept()
    {
        Fixture fx;
        fx.inst.write("state/recovery/999-killed/1.zrec", "not a recovery file");
        auto form = fx.start();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(m_asked.first().text.contains(QStringLiteral("削除せずに残してあります")));
        QVERIFY(QFile::exists(fx.inst.path("state/recovery/999-killed/1.zrec")));
    }

    // Files of a window that still runs are not offered to the next start.
    void filesOfARunningWindowAreNotOffered()
    {
        Fixture fx;
        auto first = fx.start();
        first->procRefresh();
        typeAtEnd(ZunTest::focusedEdit(first), "unsaved");
        first->recoveryKeeper()->snapshotNow();
        first->recoveryKeeper()->waitWritten();
        auto second = fx.start();
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(second->editPages()->count(), 1);
    }

    // The state folder stops taking files (a full disk; here the session folder turned
    // into a file, which fails for root too): one warning, in the status bar and in one
    // box opened from the window's event loop, while typing goes on; the writer keeps
    // trying, and the status bar says when the text is protected again.
    void failingWritesAreToldOnceAndRetried()
    {
        Fixture fx;
        auto form = fx.start();
        form->procRefresh();
        TZunEdit* edit = ZunTest::focusedEdit(form);
        RecoveryKeeper* keeper = form->recoveryKeeper();
        const QString session = keeper->sessionFolder();
        const QString path = keeper->fileOf(edit->docHandle());
        bool boxOnWindowThread = true;
        ZunTest::MessageBoxes boxes([&](const MessageRequest&) {
            boxOnWindowThread = boxOnWindowThread && QThread::currentThread() == qApp->thread();
            return QMessageBox::Ok;
        });
        QVERIFY(QDir(session).removeRecursively());
        {
            QFile file(session);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a folder");
        }

        typeAtEnd(edit, "lost?");
        keeper->snapshotNow();
        keeper->waitWritten();
        QVERIFY(QTest::qWaitFor([&] { return !boxes.asked.isEmpty(); }, 2000));
        QVERIFY(boxOnWindowThread);
        QCOMPARE(boxes.asked.first().caption, QStringLiteral("復元"));
        QVERIFY2(boxes.asked.first().text.contains(QStringLiteral("失われます")),
                 qPrintable(boxes.asked.first().text));
        QVERIFY2(boxes.asked.first().text.contains(QDir::toNativeSeparators(session)),
                 qPrintable(boxes.asked.first().text));
        QVERIFY(form->procGetStatusBarString(StatusPanel::Message)
                    .contains(QStringLiteral("保護されていません")));
        // More typing, and the writer's own tries: no second warning.
        typeAtEnd(edit, " more");
        keeper->snapshotNow();
        keeper->waitWritten();
        QTest::qWait(1500);
        QCOMPARE(boxes.asked.size(), 1);

        // Room again: without another key, the text reaches its file.
        QVERIFY(QFile::remove(session));
        QVERIFY(QDir().mkdir(session));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return form->procGetStatusBarString(StatusPanel::Message)
                    .contains(QStringLiteral("保護されています"));
            },
            10000));
        const RecoveryRead r = readRecoveryFile(path);
        QVERIFY(r.ok);
        QCOMPARE(Zun::recoveredTextOf(path), documentText(edit));
        QCOMPARE(boxes.asked.size(), 1);
    }

    // Without a folder for recovery files the window runs on and says so once.
    void unusableFolderIsReported()
    {
        Fixture fx;
        fx.inst.write("state", "a file where the folder should be");
        auto form = fx.start();
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked.first().text.contains(QStringLiteral("失われます")));
        form->procRefresh();
        typeAtEnd(ZunTest::focusedEdit(form), "x");
        QCOMPARE(form->editPages()->count(), 1);
    }
};

ZUN_TEST(TestRecovery)
#include "tst_recovery.moc"
