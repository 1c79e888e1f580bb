#include "../startup/appinstall.h"
#include "app/ui/zunMainForm.h"
#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "tools/ui/zunMessage.h"
#include "zunmessages.h"
#include "zunpages.h"
#include "zuntest.h"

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
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(ZUN_RECOVERY_CHILD),
                    {inst.path("app/bin"), inst.path("state/recovery"), doc, "typed text"});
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
};

ZUN_TEST(TestKilled)
#include "tst_killed.moc"
