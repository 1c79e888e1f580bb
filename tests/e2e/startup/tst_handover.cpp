// Hand-overs between separate processes of the built program: trouble in the running
// instance, many second starts at once, nobody answering, and duplicate windows.
#include "appinstall.h"
#include "config/core/cfgstore.h"
#include "config/core/settings.h"

#include <QLocalServer>

#include <sys/file.h>

namespace {

using ZunTest::AppInstallation;

bool finishedWithZero(QProcess* p, int timeoutMs)
{
    return p->waitForFinished(timeoutMs) && p->exitStatus() == QProcess::NormalExit &&
           p->exitCode() == 0;
}

} // namespace

class TestHandOver : public QObject {
    Q_OBJECT
private slots:
    // The running instance shows its message about the name only after the second start
    // got its answer: the second start returns at once, and the instance, with the box
    // still open, answers the next start too.
    void troubleWithANameKeepsTheInstance_data()
    {
        QTest::addColumn<QString>("name");
        // Root may create files anywhere; nobody can create one below a regular file.
        QTest::newRow("new file below a regular file") << "plain.txt/new.txt";
        QTest::newRow("folder") << "folder";
    }
    void troubleWithANameKeepsTheInstance()
    {
        QFETCH(QString, name);
        AppInstallation inst;
        QVERIFY(inst.write("home/plain.txt", "plain\n"));
        QVERIFY(QDir(inst.path("home")).mkpath("folder"));
        QProcess* first = inst.start({});
        QVERIFY(inst.waitRegistered(first));

        QElapsedTimer timer;
        timer.start();
        QProcess* second = inst.start({name});
        QVERIFY2(finishedWithZero(second, 10000), "the second start waited for the message box");
        qInfo("second start ended after %lld ms", timer.elapsed());
        QCOMPARE(first->state(), QProcess::Running);

        // Only an instance that still answers lets a start end: one that found nobody
        // would go on as a window of its own.
        QProcess* third = inst.start({"later.txt"});
        QVERIFY(finishedWithZero(third, 15000));
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(inst.registryInt("appid").value_or(-1), first->processId());
    }

    void manySimultaneousSecondStartsOpenEveryFile()
    {
        AppInstallation inst;
        QVERIFY(QDir(inst.path("home")).mkpath("many"));
        QProcess* first = inst.start({});
        QVERIFY(inst.waitRegistered(first));

        constexpr int kStarts = 40;
        QStringList names;
        QList<QProcess*> starts;
        for (int i = 1; i <= kStarts; ++i) {
            names << QStringLiteral("n%1.txt").arg(i, 2, 10, QLatin1Char('0'));
            starts << inst.start({names.last()}, inst.path("home/many"));
        }
        for (QProcess* p : std::as_const(starts))
            QVERIFY(finishedWithZero(p, 90000));
        QCOMPARE(first->state(), QProcess::Running);

        // Each name is a new file: the running instance creates it when the name reaches
        // it, so a lost name leaves its file missing.
        const auto missing = [&] {
            QStringList out;
            for (const QString& n : std::as_const(names))
                if (!QFileInfo::exists(inst.path("home/many/" + n)))
                    out << n;
            return out;
        };
        QTRY_COMPARE_WITH_TIMEOUT(missing(), QStringList(), 30000);

        // The settings keep the first ten pages: the untitled page of the first start,
        // then nine different files of ours, each once.
        const auto storedPages = [&] {
            QStringList out;
            for (int n = 0; n < 10; ++n)
                if (const QString line = inst.lastFileLine(n); !line.isEmpty())
                    out << line;
            return out;
        };
        QTRY_COMPARE_WITH_TIMEOUT(storedPages().size(), 9, 20000);
        const QStringList pages = storedPages();
        QCOMPARE(QSet<QString>(pages.begin(), pages.end()).size(), pages.size());
        for (const QString& page : pages)
            QVERIFY2(page.startsWith(inst.path("home/many/n")) && page.endsWith(".txt[1,1,1]"),
                     qPrintable(page));
    }

    // A start that cannot hand its files over runs as a window of its own instead of
    // dropping them: whether nobody listens where the running instance should, or a
    // listener takes the connection and never answers. Both wait out their time-outs, so
    // they run side by side.
    void unansweredHandOverOpensOwnWindow()
    {
        struct Case {
            AppInstallation inst;
            QFile lock;
            QLocalServer silent;
            QProcess* start = nullptr;
        };
        Case cases[2];
        const qint64 staleId = 999999999;
        for (int listening = 0; listening < 2; ++listening) {
            Case& c = cases[listening];
            // The start lock held by a process that never answers: this test.
            c.lock.setFileName(c.inst.path("run/ZunforoEEMutex.lock"));
            QVERIFY(c.lock.open(QIODevice::ReadWrite));
            QCOMPARE(::flock(c.lock.handle(), LOCK_EX | LOCK_NB), 0);
            c.inst.setRegistryValue("appid", staleId);
            c.inst.setRegistryValue("appcnt", 1);
            if (listening)
                QVERIFY(c.silent.listen(
                    c.inst.path(QStringLiteral("run/zunforo-%1.sock").arg(staleId))));
            c.start = c.inst.start({"own.txt"});
        }
        for (Case& c : cases) {
            QVERIFY(c.inst.waitRegistered(c.start, 60000));
            QCOMPARE(c.start->state(), QProcess::Running);
            QVERIFY(QFileInfo(c.inst.path("home/own.txt")).isFile());
            QTRY_COMPARE_WITH_TIMEOUT(c.inst.lastFileLine(1),
                                      c.inst.path("home/own.txt") + "[1,1,1]", 10000);
        }
    }

    // With duplicates allowed, a second window's first hand-over is a later one (the
    // first window holds the hand-over lock), so a caret triple is split off even when
    // a file of the whole name exists.
    void duplicateWindowSplitsCaretOffOnItsFirstCall()
    {
        AppInstallation inst;
        QStringList cfg = Zun::defaultMainConfigLines();
        const qsizetype d = cfg.indexOf("duplicate=0;");
        QVERIFY(d >= 0);
        cfg[d] = "duplicate=1;";
        QVERIFY(inst.write("app/cfg/zunforo.zcf", Zun::cfgBytesFromLines(cfg)));
        QVERIFY(inst.write("home/a.txt", "a\n"));
        QVERIFY(inst.write("home/b.txt", "1\n2\n3\n4\n"));
        QVERIFY(inst.write("home/b.txt[1,3,1]", "a file of that very name\n"));

        QProcess* first = inst.start({"a.txt"});
        QVERIFY(inst.waitRegistered(first));
        QTRY_COMPARE_WITH_TIMEOUT(inst.lastFileLine(1), inst.path("home/a.txt") + "[1,1,1]", 10000);
        // The second window reopens nothing of the last run: its first page is b.txt.
        QProcess* second = inst.start({"b.txt[1,3,1]"});
        QTRY_COMPARE_WITH_TIMEOUT(inst.lastFileLine(0), inst.path("home/b.txt") + "[1,3,1]", 20000);
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(second->state(), QProcess::Running);
    }
};

ZUN_TEST(TestHandOver)
#include "tst_handover.moc"
