#include "../startup/appinstall.h"
#include "app/ui/zunMainForm.h"
#include "documents/core/softbreaks.h"
#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "recovery/core/recoveryfile.h"
#include "tools/ui/zunMessage.h"
#include "zunmessages.h"
#include "zunpages.h"
#include "zuntest.h"

#include <QDirIterator>
#include <QProcess>
#include <memory>

using namespace Zun;

class TestKilled : public QObject {
    Q_OBJECT
private:
    ZunTest::MessageBoxes m_boxes{ZunTest::firstOffered({QMessageBox::Yes}, QMessageBox::Ok)};
    QList<MessageRequest>& m_asked = m_boxes.asked;

    std::unique_ptr<TForm1Zunfor> startWindow(const ZunTest::AppInstallation& inst)
    {
        TForm1Zunfor::Options o;
        o.programDir = inst.path("app/bin");
        o.registerInstance = false;
        o.recoveryDir = inst.path("state/recovery");
        return std::make_unique<TForm1Zunfor>(o);
    }

    // The window process that types into doc and is killed: `mode` says what it types.
    static void startChild(QProcess& child, const ZunTest::AppInstallation& inst,
                           const QString& doc, const char* mode)
    {
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QStringLiteral(ZUN_RECOVERY_CHILD),
            {inst.path("app/bin"), inst.path("state/recovery"), doc, QString::fromUtf8(mode)});
    }

private slots:
    void init() { m_boxes.clear(); }

    // A window that typed is killed with SIGKILL: the next start offers the page and shows
    // the typed text as an unsaved page, and the file is as it was. While the window still
    // ran, its files were nobody else's to offer.
    void typingSurvivesAKill()
    {
        ZunTest::AppInstallation inst;
        QVERIFY(inst.write("home/doc.txt", "first line\n"));
        const QString doc = inst.path("home/doc.txt");
        QProcess child;
        startChild(child, inst, doc, "typed text");
        QVERIFY(child.waitForStarted());
        QVERIFY2(QTest::qWaitFor(
                     [&] { return child.canReadLine() || child.state() == QProcess::NotRunning; },
                     30000),
                 "the child never wrote its recovery file");
        const QByteArray ready = child.readLine().trimmed();
        QVERIFY2(ready.startsWith("READY "), ready.constData());
        QVERIFY2(ready.mid(6).toInt() <= 2000, ready.constData());

        {
            auto meanwhile = startWindow(inst);
            QVERIFY(m_asked.isEmpty());
        }

        child.kill(); // SIGKILL: nothing of the program runs after this
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        auto form = startWindow(inst);
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked.first().text.contains(QDir::toNativeSeparators(doc)));
        TZunPageControl* pages = form->editPages();
        QCOMPARE(pages->count(), 2);
        TZunEdit* restored = ZunTest::pageAt(form, 1)->mainEdit();
        QCOMPARE(restored->text(), QStringLiteral("first line\ntyped text"));
        QCOMPARE(restored->FileName(), doc);
        QCOMPARE(inst.read("home/doc.txt"), QByteArray("first line\n"));
        pages->setCurrentIndex(1);
        form->procRefresh();
        QVERIFY(!form->funcEditObjectSaved());

        // Restored, they are this window's now: a later start does not offer them again.
        m_asked.clear();
        auto third = startWindow(inst);
        QVERIFY(m_asked.isEmpty());
    }

    // Killed while it pastes without a pause (its writer busy with appends and
    // compactions), the window leaves a journal that the next start replays to a text
    // the page really had: whole lines, numbered without a gap; the file is as it was.
    // A kill does not reliably land inside an append, so one row tears the last append
    // as such a kill does (half an edit at the end): the question says that the end is
    // left out, and the lines before it come back.
    void killWhileTheJournalIsWritten_data()
    {
        QTest::addColumn<int>("killAfterMs");
        QTest::addColumn<bool>("torn");
        QTest::newRow("early") << 700 << false;
        QTest::newRow("later") << 1900 << false;
        QTest::newRow("after compactions") << 3100 << false;
        QTest::newRow("append torn by the kill") << 1300 << true;
    }
    void killWhileTheJournalIsWritten()
    {
        QFETCH(int, killAfterMs);
        QFETCH(bool, torn);
        ZunTest::AppInstallation inst;
        QVERIFY(inst.write("home/doc.txt", "first line\n"));
        const QString doc = inst.path("home/doc.txt");
        QProcess child;
        startChild(child, inst, doc, "stream");
        QVERIFY(child.waitForStarted());
        QVERIFY2(QTest::qWaitFor(
                     [&] { return child.canReadLine() || child.state() == QProcess::NotRunning; },
                     30000),
                 "the child never wrote its recovery file");
        QVERIFY(child.readLine().startsWith("READY "));
        QTest::qWait(killAfterMs);
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        if (torn) {
            QDirIterator it(inst.path("state/recovery"), {"*.zrec"}, QDir::Files,
                            QDirIterator::Subdirectories);
            QVERIFY(it.hasNext());
            QByteArray half;
            appendJournalEdit(half, JournalEdit{0, 0, "never whole"});
            QVERIFY(appendRecoveryFile(it.next(), half.chopped(4)).ok);
        }

        auto form = startWindow(inst);
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked.first().text.contains(QDir::toNativeSeparators(doc)));
        QCOMPARE(m_asked.first().text.contains(QStringLiteral("壊れていたため")), torn);
        QCOMPARE(form->editPages()->count(), 2);
        // The restored page shows the long lines in rows: the text without them.
        const QByteArray text =
            withoutSoftBreaks(ZunTest::pageAt(form, 1)->mainEdit()->text().toUtf8());
        QVERIFY(text.startsWith("first line\n"));
        // Whole lines, numbered from 0 without a gap: a state the page had.
        const QList<QByteArray> lines = text.mid(11).split('\n');
        QVERIFY2(lines.size() > 1, "nothing of the pasting was kept");
        QCOMPARE(lines.last(), QByteArray());
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            QCOMPARE(lines[i],
                     QByteArray::number(i).rightJustified(6, '0') + QByteArray(20000, 'x'));
        QCOMPARE(inst.read("home/doc.txt"), QByteArray("first line\n"));
    }
};

ZUN_TEST(TestKilled)
#include "tst_killed.moc"
