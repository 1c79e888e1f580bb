#include "documents/core/document.h"
#include "documents/core/softbreaks.h"
#include "recovery/core/recoveryfile.h"
#include "recovery/core/recoverykeeper.h"

#include "zunrecoveryfiles.h"
#include "zuntest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

using namespace Zun;

namespace {

QByteArray recovered(const QString& path)
{
    return recoveredTextOf(path);
}

// Pages as the window keeps them, without editors: each holds its document and its text.
class FakeHost : public RecoveryHost {
public:
    struct Page {
        std::shared_ptr<Document> doc;
        QByteArray text;
        QString caption;
        QByteArray beforeRecovered; // what an undo of the recovered text brings back
    };
    std::vector<std::shared_ptr<Page>> pages;
    int copies = 0;
    qint64 firstCopyAt = -1; // ms on `clock`
    QElapsedTimer clock;
    QStringList status, warnings, laterWarnings, questions;
    QStringList calls; // the restore's requests, in order
    OrphanAnswer answer = OrphanAnswer::Keep;
    RecoveryKeeper* keeper = nullptr; // told of changes, as the editors tell it
    bool refuseFilePages = false;
    bool refuseNewPages = false;

    Page& addPage(const QString& caption, const QByteArray& text = {})
    {
        auto p = std::make_shared<Page>();
        p->doc = std::make_shared<Document>();
        p->caption = caption;
        p->text = text;
        pages.push_back(p);
        return *p;
    }
    Page* pageOf(const Document& doc)
    {
        for (auto& p : pages)
            if (p->doc.get() == &doc)
                return p.get();
        return nullptr;
    }
    // The page goes, and with it the document unless another view still holds it.
    void closePage(const Document& doc)
    {
        std::erase_if(pages, [&](const auto& p) { return p->doc.get() == &doc; });
    }

    qsizetype textLength(const Document& doc) override
    {
        const Page* p = pageOf(doc);
        return p ? p->text.size() : -1;
    }
    bool copyText(const Document& doc, QByteArray& out) override
    {
        const Page* p = pageOf(doc);
        if (!p)
            return false;
        if (copies++ == 0 && clock.isValid())
            firstCopyAt = clock.elapsed();
        out.resize(p->text.size());
        std::memcpy(out.data(), p->text.constData(), size_t(p->text.size()));
        return true;
    }
    QString caption(const Document& doc) override
    {
        const Page* p = pageOf(doc);
        return p ? p->caption : QString();
    }
    void showStatus(const QString& text) override { status << text; }
    void warn(const QString& text) override { warnings << text; }
    void warnLater(const QString& text) override { laterWarnings << text; }
    OrphanAnswer askAboutOrphans(const QString& text) override
    {
        questions << text;
        return answer;
    }
    std::shared_ptr<Document> openFilePage(const QString& fileName) override
    {
        calls << "file page " + QFileInfo(fileName).fileName();
        if (refuseFilePages)
            return nullptr;
        Page& p = addPage(QFileInfo(fileName).fileName());
        const LoadOutcome loaded = p.doc->load(fileName);
        if (!loaded.ok()) {
            closePage(*p.doc);
            return nullptr;
        }
        p.text = loaded.text;
        return p.doc;
    }
    std::shared_ptr<Document> openNewPage() override
    {
        calls << "new page";
        if (refuseNewPages)
            return nullptr;
        Page& p = addPage(QStringLiteral("Zunforo%1.txt").arg(pages.size() + 1));
        p.doc->markUnsaved();
        return p.doc;
    }
    void fileNameChanged(const Document& doc) override
    {
        calls << "named " + QFileInfo(doc.fileName()).fileName();
        pageOf(doc)->caption = QFileInfo(doc.fileName()).fileName();
    }
    void putRecoveredText(const Document& doc, const QByteArray& text) override
    {
        calls << "text";
        Page* p = pageOf(doc);
        p->beforeRecovered = p->text;
        p->text = text;
        p->doc->markUnsaved();
        keeper->noteChange(p->doc);
    }
    void restored(const Document& doc) override
    {
        calls << "restored";
        QVERIFY(!doc.isSaved());
    }
};

struct Fixture {
    QTemporaryDir dir;
    FakeHost host;
    QString root() const { return dir.filePath("recovery"); }
    std::unique_ptr<RecoveryKeeper> start()
    {
        auto keeper = std::make_unique<RecoveryKeeper>(host, root());
        host.keeper = keeper.get();
        keeper->open();
        return keeper;
    }
    // Typing into a page, as its editor reports it.
    void type(RecoveryKeeper& keeper, FakeHost::Page& page, const QByteArray& text)
    {
        keeper.noteEdit(page.doc, JournalEdit{page.text.size(), 0, text}, page.doc->isSaved());
        page.text += text;
        page.doc->markUnsaved();
        keeper.noteChange(page.doc);
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return QFileInfo(f).absoluteFilePath();
    }
    // A folder as an instance that was killed leaves it.
    QString deadSession(const QList<std::pair<RecoveryHeader, QByteArray>>& files)
    {
        return ZunTest::writeDeadSession(root(), files);
    }
};

RecoveryHeader header(const QString& fileName, const QString& caption)
{
    RecoveryHeader h;
    h.fileName = fileName;
    h.caption = caption;
    h.encodingName = QStringLiteral("EUC-JP");
    h.lineEndingName = QStringLiteral("LF");
    h.written = QDateTime::currentDateTimeUtc();
    return h;
}

QStringList zrecFiles(const QString& folder)
{
    return QDir(folder).entryList({"*.zrec"}, QDir::Files, QDir::Name);
}

// An edit of a page as its editor reports it: told before the change.
void editPage(RecoveryKeeper& keeper, FakeHost::Page& page, qsizetype position, qsizetype removed,
              const QByteArray& inserted)
{
    keeper.noteEdit(page.doc, JournalEdit{position, removed, inserted}, page.doc->isSaved());
    page.text.replace(position, removed, inserted);
    page.doc->markUnsaved();
    keeper.noteChange(page.doc);
}

// The page over a file as the window loads it, with the display rows of its long lines.
FakeHost::Page& loadPage(FakeHost& host, const QString& fileName, const QString& encoding = {})
{
    FakeHost::Page& page = host.addPage(QFileInfo(fileName).fileName());
    const LoadOutcome loaded =
        encoding.isEmpty() ? page.doc->load(fileName) : page.doc->loadAs(fileName, encoding);
    qsizetype rows = 0;
    page.text =
        wantsSoftBreaks(loaded.text) ? insertSoftBreaks(loaded.text, {}, &rows) : loaded.text;
    page.doc->setSoftBreakRows(rows);
    return page;
}

// What the file of the page should give back: its text as the file would hold it.
QByteArray expectedText(const FakeHost::Page& page)
{
    return page.doc->softBreakRows() > 0 ? withoutSoftBreaks(page.text) : page.text;
}

// The session's recovery files moved into a folder as a killed instance leaves it.
QString leaveAsKilled(const QString& root, const QString& session)
{
    const QString folder = root + "/998-killed";
    QDir().mkpath(folder);
    for (const QString& name : zrecFiles(session))
        QFile::copy(session + "/" + name, folder + "/" + name);
    return folder;
}

} // namespace

class TestRecoveryKeeper : public QObject {
    Q_OBJECT
private slots:
    // The first change is taken after the delay, not before; nothing is taken again until
    // the next change.
    void changeIsWrittenOnceAfterTheDelay()
    {
        Fixture fx;
        auto keeper = fx.start();
        QVERIFY(keeper->isOpen());
        FakeHost::Page& page = fx.host.addPage("Zunforo1.txt");
        const QString path = keeper->fileOf(page.doc);
        fx.host.clock.start();
        fx.type(*keeper, page, "typed");
        QCoreApplication::processEvents();
        QCOMPARE(fx.host.copies, 0);
        QTRY_COMPARE_WITH_TIMEOUT(fx.host.copies, 1, 5000);
        // Timers may fire a little early.
        QVERIFY2(fx.host.firstCopyAt >= RecoveryKeeper::kSnapshotDelayMs * 9 / 10,
                 qPrintable(QString::number(fx.host.firstCopyAt)));
        keeper->waitWritten();
        RecoveryRead r = readRecoveryFile(path);
        QVERIFY(r.ok);
        QCOMPARE(r.text, QByteArray("typed"));
        QCOMPARE(r.header.caption, QStringLiteral("Zunforo1.txt"));

        QTest::qWait(RecoveryKeeper::kSnapshotDelayMs + 300);
        keeper->snapshotNow();
        QCOMPARE(fx.host.copies, 1);

        // Later changes go to the journal: no copy of the text again.
        fx.type(*keeper, page, " more");
        QTRY_COMPARE_WITH_TIMEOUT(recovered(path), QByteArray("typed more"), 5000);
        QCOMPARE(fx.host.copies, 1);
    }

    // Steady typing does not put the snapshot off until a pause.
    void steadyTypingIsTakenWithoutAPause()
    {
        Fixture fx;
        auto keeper = fx.start();
        FakeHost::Page& page = fx.host.addPage("Zunforo1.txt");
        fx.host.clock.start();
        while (fx.host.clock.elapsed() < 3 * RecoveryKeeper::kSnapshotDelayMs) {
            fx.type(*keeper, page, "k");
            QTest::qWait(100);
        }
        QVERIFY(fx.host.copies > 0);
        QVERIFY2(fx.host.firstCopyAt < 2 * RecoveryKeeper::kSnapshotDelayMs,
                 qPrintable(QString::number(fx.host.firstCopyAt)));
    }

    // A save ends the recovery file, whether the keeper hears of it or finds it; the next
    // change makes it again.
    void saveRemovesTheFileUntilTheNextChange_data()
    {
        QTest::addColumn<bool>("told");
        QTest::newRow("saved after the write, told") << true;
        QTest::newRow("saved before the next snapshot, not told") << false;
    }
    void saveRemovesTheFileUntilTheNextChange()
    {
        QFETCH(bool, told);
        Fixture fx;
        auto keeper = fx.start();
        FakeHost::Page& page = fx.host.addPage("a.txt", "text\n");
        const QString path = keeper->fileOf(page.doc);
        fx.type(*keeper, page, "one");
        keeper->snapshotNow();
        keeper->waitWritten();
        QVERIFY(QFile::exists(path));

        if (told) {
            page.doc->markSaved();
            keeper->noteSaved(page.doc);
        } else {
            fx.type(*keeper, page, "two");
            page.doc->markSaved();
        }
        keeper->snapshotNow();
        keeper->waitWritten();
        QVERIFY(!QFile::exists(path));

        fx.type(*keeper, page, "three");
        keeper->snapshotNow();
        keeper->waitWritten();
        const RecoveryRead r = readRecoveryFile(path);
        QVERIFY(r.ok);
        QCOMPARE(r.text, page.text);
    }

    // A document whose last view went takes its file along; one still shown keeps it.
    void documentThatGoesLosesItsFile_data()
    {
        QTest::addColumn<bool>("otherView");
        QTest::addColumn<bool>("told");
        QTest::addColumn<bool>("kept");
        QTest::newRow("gone, told") << false << true << false;
        QTest::newRow("gone with changes, found by the next snapshot") << false << false << false;
        QTest::newRow("other pane still shows it") << true << true << true;
    }
    void documentThatGoesLosesItsFile()
    {
        QFETCH(bool, otherView);
        QFETCH(bool, told);
        QFETCH(bool, kept);
        Fixture fx;
        auto keeper = fx.start();
        FakeHost::Page& page = fx.host.addPage("a.txt");
        std::shared_ptr<Document> pane = otherView ? page.doc : nullptr;
        const QString path = keeper->fileOf(page.doc);
        fx.type(*keeper, page, "one");
        keeper->snapshotNow();
        keeper->waitWritten();
        QVERIFY(QFile::exists(path));

        if (!told)
            fx.type(*keeper, page, "two");
        fx.host.closePage(*page.doc);
        if (otherView)
            fx.host.addPage("a.txt", "one").doc = pane;
        if (told)
            keeper->noteDocumentsGone();
        keeper->snapshotNow();
        keeper->waitWritten();
        QCOMPARE(QFile::exists(path), kept);
    }

    // One question lists what a killed instance left; each answer does its part, and a
    // damaged file is reported and kept whatever the answer.
    void orphansAnswered_data()
    {
        QTest::addColumn<OrphanAnswer>("answer");
        QTest::addColumn<QStringList>("leftInOrphan");
        QTest::addColumn<int>("pages");
        QTest::newRow("restore") << OrphanAnswer::Restore << QStringList{"3.zrec"} << 2;
        QTest::newRow("keep") << OrphanAnswer::Keep << QStringList{"1.zrec", "2.zrec", "3.zrec"}
                              << 0;
        QTest::newRow("discard") << OrphanAnswer::Discard << QStringList{"3.zrec"} << 0;
    }
    void orphansAnswered()
    {
        QFETCH(OrphanAnswer, answer);
        QFETCH(QStringList, leftInOrphan);
        QFETCH(int, pages);
        Fixture fx;
        const QString doc = fx.write("doc.txt", "on disk\n");
        const QString orphan = fx.deadSession({{header(doc, "doc.txt"), "recovered\n"},
                                               {header(QString(), "Zunforo3.txt"), "untitled"}});
        QFile damaged(orphan + "/3.zrec");
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("ZunforoEE-Recovery 1\n{}");
        damaged.close();

        fx.host.answer = answer;
        auto keeper = fx.start();
        keeper->offerOrphans();
        QCOMPARE(fx.host.questions.size(), 1);
        const QString question = fx.host.questions.first();
        QVERIFY(question.contains(QDir::toNativeSeparators(doc)));
        QVERIFY(question.contains(QStringLiteral("Zunforo3.txt (無題)")));
        QVERIFY(question.contains(QDir::toNativeSeparators(orphan + "/3.zrec")));
        QCOMPARE(fx.host.warnings, QStringList());
        QCOMPARE(zrecFiles(orphan), leftInOrphan);
        QCOMPARE(int(fx.host.pages.size()), pages);
        if (answer != OrphanAnswer::Restore)
            return;
        // The restored documents own the files now: not written again until they change,
        // and a save ends them.
        for (const auto& p : fx.host.pages) {
            const RecoveryRead r = readRecoveryFile(keeper->fileOf(p->doc));
            QVERIFY(r.ok);
            QCOMPARE(r.text, p->text);
        }
        keeper->snapshotNow();
        QCOMPARE(fx.host.copies, 0);
        const auto restored = fx.host.pages.front();
        restored->doc->markSaved();
        keeper->noteSaved(restored->doc);
        keeper->waitWritten();
        QVERIFY(!QFile::exists(keeper->fileOf(restored->doc)));
    }

    // Over the file as it is on disk when it can be opened, so that undo goes back to it;
    // else an untitled page that bears the file's name.
    void restoreOverTheFileOrUntitled_data()
    {
        QTest::addColumn<QString>("file"); // "" untitled, "disk", "gone", "folder"
        QTest::addColumn<bool>("refuseFilePage");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("file on disk")
            << "disk" << false << QStringList{"file page doc.txt", "text", "restored"};
        QTest::newRow("file on disk, the page refuses it")
            << "disk" << true
            << QStringList{"file page doc.txt", "new page", "named doc.txt", "text", "restored"};
        QTest::newRow("file gone")
            << "gone" << false << QStringList{"new page", "named doc.txt", "text", "restored"};
        QTest::newRow("a folder where the file was")
            << "folder" << false << QStringList{"new page", "named doc.txt", "text", "restored"};
        QTest::newRow("untitled") << "" << false << QStringList{"new page", "text", "restored"};
    }
    void restoreOverTheFileOrUntitled()
    {
        QFETCH(QString, file);
        QFETCH(bool, refuseFilePage);
        QFETCH(QStringList, calls);
        Fixture fx;
        QString fileName;
        if (file == "disk") {
            fileName = fx.write("doc.txt", "on disk\n");
        } else if (file == "gone") {
            fileName = fx.dir.filePath("doc.txt");
        } else if (file == "folder") {
            fileName = fx.dir.filePath("doc.txt");
            QVERIFY(QDir().mkdir(fileName));
        }
        fx.deadSession({{header(fileName, "Zunforo3.txt"), "recovered 日本\n"}});
        fx.host.answer = OrphanAnswer::Restore;
        fx.host.refuseFilePages = refuseFilePage;
        auto keeper = fx.start();
        keeper->offerOrphans();
        QCOMPARE(fx.host.calls, calls);
        QCOMPARE(fx.host.warnings, QStringList());
        QCOMPARE(int(fx.host.pages.size()), 1);
        const FakeHost::Page& page = *fx.host.pages.front();
        QCOMPARE(page.text, QByteArray("recovered 日本\n"));
        QCOMPARE(page.beforeRecovered,
                 file == "disk" && !refuseFilePage ? QByteArray("on disk\n") : QByteArray());
        QCOMPARE(page.doc->fileName(), fileName);
        QCOMPARE(page.doc->encodingName(), QStringLiteral("EUC-JP"));
        QCOMPARE(page.doc->lineEndingName(), QStringLiteral("LF"));
        QVERIFY(!page.doc->isSaved());
        if (file == "disk")
            QCOMPARE(QFile(fileName).size(), qint64(8)); // nothing is written by itself
    }

    // Whatever the edits (typing, deleting across display breaks and line breaks, undo
    // and redo, a paste large enough to compact the journal), the recovery file gives
    // back the editor's text, on a file base or on a copy of the text.
    void journalGivesBackTheEditorsText_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("bigPastes");
        QTest::addColumn<quint32>("seed");
        const QByteArray lines = "first line\r\nsecond 行\r\n\r\nlast";
        QByteArray longLine = "head\n";
        for (int i = 0; i < 3000; ++i)
            longLine += "long 長い ";
        longLine += "\ntail\n";
        QTest::newRow("untitled") << QByteArray() << QString() << false << 1u;
        QTest::newRow("file") << lines << QString() << false << 2u;
        QTest::newRow("file read as EUC-JP")
            << QByteArray("\xa4\xa2\xa4\xa4\nx\n") << QStringLiteral("EUC-JP") << false << 3u;
        QTest::newRow("file with display rows") << longLine << QString() << false << 4u;
        QTest::newRow("display rows, compacted by pastes") << longLine << QString() << true << 5u;
        QTest::newRow("untitled, compacted by pastes") << QByteArray() << QString() << true << 6u;
    }
    void journalGivesBackTheEditorsText()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, encoding);
        QFETCH(bool, bigPastes);
        QFETCH(quint32, seed);
        Fixture fx;
        auto keeper = fx.start();
        FakeHost::Page& page = file.isNull()
                                   ? fx.host.addPage("Zunforo1.txt")
                                   : loadPage(fx.host, fx.write("doc.txt", file), encoding);
        if (file.isNull())
            page.doc->markUnsaved();
        const QString path = keeper->fileOf(page.doc);
        QRandomGenerator random(seed);
        const QList<QByteArray> pieces{"a", "xyz", "日本", "\n", "\r\n", QByteArray("\0", 1)};
        struct Step {
            qsizetype position;
            QByteArray removed, inserted;
        };
        QList<Step> done, undone;
        for (int i = 0; i < 300; ++i) {
            const int what = int(random.bounded(10));
            if (what == 0 && !done.isEmpty()) { // undo
                const Step s = done.takeLast();
                editPage(*keeper, page, s.position, s.inserted.size(), s.removed);
                undone << s;
            } else if (what == 1 && !undone.isEmpty()) { // redo
                const Step s = undone.takeLast();
                editPage(*keeper, page, s.position, s.removed.size(), s.inserted);
                done << s;
            } else {
                const qsizetype at = random.bounded(int(page.text.size()) + 1);
                Step s{at, {}, {}};
                if (what < 5) {
                    const qsizetype n = qMin<qsizetype>(random.bounded(40), page.text.size() - at);
                    s.removed = page.text.mid(at, n);
                }
                if (what >= 4)
                    s.inserted = pieces[random.bounded(int(pieces.size()))];
                if (bigPastes && what == 9 && random.bounded(8) == 0)
                    s.inserted = QByteArray(300 * 1024, 'p') + "\n";
                editPage(*keeper, page, s.position, s.removed.size(), s.inserted);
                done << s;
                undone.clear();
            }
            if (random.bounded(15) == 0) {
                keeper->snapshotNow();
                keeper->waitWritten();
                QCOMPARE(recovered(path), expectedText(page));
            }
        }
        keeper->snapshotNow();
        keeper->waitWritten();
        QCOMPARE(recovered(path), expectedText(page));
        // The journal stood on the file or on one copy, plus a copy for each compaction.
        if (!bigPastes)
            QCOMPARE(fx.host.copies, file.isNull() ? 1 : 0);
        else
            QVERIFY(fx.host.copies >= 1);
    }

    // Typing into a large document that matches its file writes the edits, never the
    // text; a change larger than a share of the text compacts the journal into a copy.
    void largeDocumentWritesItsEditsAndCompactsOnlyWhenTheyOutgrowIt()
    {
        Fixture fx;
        auto keeper = fx.start();
        QByteArray big;
        for (int i = 0; i < 100000; ++i)
            big += "line of the large document " + QByteArray::number(i) + "\n";
        FakeHost::Page& page = loadPage(fx.host, fx.write("big.txt", big));
        const QString path = keeper->fileOf(page.doc);
        for (const char c : QByteArray("twenty characters..")) {
            editPage(*keeper, page, page.text.size(), 0, QByteArray(1, c));
            keeper->snapshotNow();
        }
        keeper->waitWritten();
        QCOMPARE(fx.host.copies, 0);
        QVERIFY2(QFileInfo(path).size() < 4096,
                 qPrintable(QString::number(QFileInfo(path).size())));
        QCOMPARE(recovered(path), page.text);

        editPage(*keeper, page, 0, 0, QByteArray(big.size() / 3, 'x'));
        keeper->snapshotNow();
        keeper->waitWritten();
        QCOMPARE(fx.host.copies, 1);
        QCOMPARE(readRecoveryFile(path).header.base, RecoveryBase::Text);
        QCOMPARE(recovered(path), page.text);
    }

    // A pause in typing writes a journal's edits at once, so the program is quiet soon
    // after the last key; a copy of a whole text still waits for its group.
    void pauseWritesTheJournalNotTheCopy()
    {
        Fixture fx;
        auto keeper = fx.start();
        FakeHost::Page& file = loadPage(fx.host, fx.write("file.txt", "file\n"));
        FakeHost::Page& untitled = fx.host.addPage("Zunforo1.txt");
        const QString filePath = keeper->fileOf(file.doc);
        const QString untitledPath = keeper->fileOf(untitled.doc);
        QElapsedTimer clock;
        clock.start();
        fx.type(*keeper, file, "typed");
        fx.type(*keeper, untitled, "new");
        QTRY_COMPARE_WITH_TIMEOUT(recovered(filePath), QByteArray("file\ntyped"), 5000);
        QVERIFY2(clock.elapsed() < RecoveryKeeper::kSnapshotDelayMs * 9 / 10,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(fx.host.copies, 0);
        QVERIFY(!QFileInfo::exists(untitledPath));
        QTRY_COMPARE_WITH_TIMEOUT(recovered(untitledPath), QByteArray("new"), 5000);
        QCOMPARE(fx.host.copies, 1);
    }

    // A small document's journal becomes a copy of its text once typing stops.
    void smallDocumentIsCompactedWhenLeftAlone()
    {
        Fixture fx;
        auto keeper = fx.start();
        FakeHost::Page& page = loadPage(fx.host, fx.write("small.txt", "small\n"));
        const QString path = keeper->fileOf(page.doc);
        fx.type(*keeper, page, "typed");
        keeper->snapshotNow();
        keeper->waitWritten();
        QCOMPARE(readRecoveryFile(path).header.base, RecoveryBase::File);
        QCOMPARE(fx.host.copies, 0);
        QTRY_COMPARE_WITH_TIMEOUT(fx.host.copies, 1, RecoveryKeeper::kIdleCompactMs * 2);
        keeper->waitWritten();
        const RecoveryRead r = readRecoveryFile(path);
        QCOMPARE(r.header.base, RecoveryBase::Text);
        QVERIFY(r.edits.isEmpty());
        QCOMPARE(recovered(path), QByteArray("small\ntyped"));
    }

    // A journal over a file that changed since cannot be replayed: the start says so and
    // keeps the recovery file; a journal over a copy does not depend on the file.
    void changedBaseIsSaidAndTheFileKept_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("copied");
        QTest::newRow("same size, other bytes") << "same size" << false;
        QTest::newRow("grown") << "grown" << false;
        QTest::newRow("gone") << "gone" << false;
        QTest::newRow("only touched") << "touched" << false;
        QTest::newRow("journal over a copy, file changed") << "same size" << true;
    }
    void changedBaseIsSaidAndTheFileKept()
    {
        QFETCH(QString, change);
        QFETCH(bool, copied);
        Fixture fx;
        const QString fileName = fx.write("doc.txt", "original\n");
        QString orphan;
        {
            auto keeper = fx.start();
            FakeHost::Page& page = loadPage(fx.host, fileName);
            // Saved since its load: the file no longer gives the editor's text as a load
            // would, so the journal stands on a copy.
            if (copied)
                QVERIFY(page.doc->write(fileName, "original\n").ok);
            fx.type(*keeper, page, "typed");
            keeper->snapshotNow();
            fx.type(*keeper, page, " more");
            keeper->snapshotNow();
            keeper->waitWritten();
            QCOMPARE(fx.host.copies, copied ? 1 : 0);
            orphan = leaveAsKilled(fx.root(), keeper->sessionFolder());
        }
        fx.host.pages.clear();
        if (change == "same size")
            fx.write("doc.txt", "ORIGINAL\n");
        else if (change == "grown")
            fx.write("doc.txt", "original\nand more\n");
        else if (change == "gone")
            QVERIFY(QFile::remove(fileName));
        else {
            QFile f(fileName);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                  QFileDevice::FileModificationTime));
        }
        fx.host.answer = OrphanAnswer::Restore;
        auto keeper = fx.start();
        keeper->offerOrphans();
        if (copied || change == "touched") {
            QCOMPARE(fx.host.questions.size(), 1);
            QCOMPARE(int(fx.host.pages.size()), 1);
            QCOMPARE(fx.host.pages.front()->text, QByteArray("original\ntyped more"));
            return;
        }
        QCOMPARE(fx.host.questions, QStringList());
        QCOMPARE(fx.host.warnings.size(), 1);
        QVERIFY2(fx.host.warnings.first().contains(QStringLiteral("元のファイルが変わったため")),
                 qPrintable(fx.host.warnings.first()));
        QVERIFY(fx.host.warnings.first().contains(QDir::toNativeSeparators(fileName)));
        QCOMPARE(zrecFiles(orphan).size(), 1);
        QCOMPARE(int(fx.host.pages.size()), 0);
    }

    // An append torn by a kill: the question says that the end is left out, and the
    // edits before it come back.
    void tornJournalIsRestoredUpToItsLastWholeEdit()
    {
        Fixture fx;
        const QString fileName = fx.write("doc.txt", "base\n");
        QString orphan;
        {
            auto keeper = fx.start();
            FakeHost::Page& page = loadPage(fx.host, fileName);
            fx.type(*keeper, page, "kept");
            keeper->snapshotNow();
            keeper->waitWritten();
            orphan = leaveAsKilled(fx.root(), keeper->sessionFolder());
        }
        fx.host.pages.clear();
        QByteArray torn;
        appendJournalEdit(torn, JournalEdit{9, 0, "lost in the kill"});
        const QString zrec = orphan + "/" + zrecFiles(orphan).first();
        QCOMPARE(readRecoveryFile(zrec).edits.size(), 1);
        QVERIFY(appendRecoveryFile(zrec, torn.chopped(5)).ok);
        QCOMPARE(readRecoveryFile(zrec).edits.size(), 1);
        fx.host.answer = OrphanAnswer::Restore;
        auto keeper = fx.start();
        keeper->offerOrphans();
        QCOMPARE(fx.host.questions.size(), 1);
        QVERIFY2(fx.host.questions.first().contains(QStringLiteral("壊れていたため")),
                 qPrintable(fx.host.questions.first()));
        QCOMPARE(fx.host.warnings, QStringList());
        QCOMPARE(int(fx.host.pages.size()), 1);
        QCOMPARE(fx.host.pages.front()->text, QByteArray("base\nkept"));
    }

    void restoreWithoutAPageKeepsTheFile()
    {
        Fixture fx;
        const QString orphan = fx.deadSession({{header(QString(), "Zunforo3.txt"), "text"}});
        fx.host.answer = OrphanAnswer::Restore;
        fx.host.refuseNewPages = true;
        auto keeper = fx.start();
        keeper->offerOrphans();
        QCOMPARE(fx.host.warnings.size(), 1);
        QVERIFY(fx.host.warnings.first().contains(QDir::toNativeSeparators(orphan + "/1.zrec")));
        QCOMPARE(zrecFiles(orphan), QStringList{"1.zrec"});
    }

    // An orderly end leaves no session folder, even with a write still on its way.
    void endLeavesNoSessionFolder_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("nothing changed") << false;
        QTest::newRow("a write still queued") << true;
    }
    void endLeavesNoSessionFolder()
    {
        QFETCH(bool, changed);
        Fixture fx;
        auto keeper = fx.start();
        const QString session = keeper->sessionFolder();
        QVERIFY(QFileInfo(session).isDir());
        FakeHost::Page& page = fx.host.addPage("a.txt");
        if (changed) {
            fx.type(*keeper, page, QByteArray(4 << 20, 'x'));
            keeper->snapshotNow();
        }
        keeper->end();
        QVERIFY(!QFileInfo::exists(session));
        // Changes after the end make no file and no folder.
        fx.type(*keeper, page, "late");
        QTest::qWait(RecoveryKeeper::kSnapshotDelayMs + 300);
        QVERIFY(!QFileInfo::exists(session));
        keeper.reset();
        QVERIFY(!QFileInfo::exists(session));
        QCOMPARE(fx.host.laterWarnings, QStringList());
    }

    // Writes that start failing (here the session folder turned into a file, which fails
    // for root too) are told once, by a box opened later and the status text; the status
    // says when the text is protected again.
    void failingWritesAreToldOnce()
    {
        Fixture fx;
        auto keeper = fx.start();
        const QString session = keeper->sessionFolder();
        FakeHost::Page& page = fx.host.addPage("a.txt");
        QVERIFY(QDir(session).removeRecursively());
        QVERIFY(!fx.write(QDir(fx.dir.path()).relativeFilePath(session), "not a folder").isEmpty());

        fx.type(*keeper, page, "lost?");
        keeper->snapshotNow();
        keeper->waitWritten();
        QTRY_COMPARE_WITH_TIMEOUT(fx.host.laterWarnings.size(), 1, 3000);
        QCOMPARE(fx.host.warnings, QStringList());
        QVERIFY(fx.host.laterWarnings.first().contains(QDir::toNativeSeparators(session)));
        QVERIFY(fx.host.status.last().contains(QStringLiteral("保護されていません")));
        fx.type(*keeper, page, " more");
        keeper->snapshotNow();
        keeper->waitWritten();

        QVERIFY(QFile::remove(session));
        QVERIFY(QDir().mkdir(session));
        QTRY_VERIFY_WITH_TIMEOUT(fx.host.status.last().contains(QStringLiteral("保護されています")),
                                 10000);
        QCOMPARE(fx.host.laterWarnings.size(), 1);
        QCOMPARE(recovered(keeper->fileOf(page.doc)), page.text);
    }

    // Without a folder for recovery files nothing is kept, and the user hears it once.
    void unusableFolderIsToldOnce()
    {
        Fixture fx;
        QVERIFY(!fx.write("recovery", "a file where the folder should be").isEmpty());
        auto keeper = fx.start();
        QVERIFY(!keeper->isOpen());
        QCOMPARE(fx.host.warnings.size(), 1);
        QVERIFY(fx.host.warnings.first().contains(QStringLiteral("失われます")));
        FakeHost::Page& page = fx.host.addPage("a.txt");
        fx.type(*keeper, page, "x");
        keeper->snapshotNow();
        QCOMPARE(fx.host.copies, 0);
        QCOMPARE(fx.host.warnings.size(), 1);
    }
};

ZUN_TEST(TestRecoveryKeeper)
#include "tst_recoverykeeper.moc"
