// The interpreter behind a console with a real /bin/sh: where it starts, what it is sent,
// how its output is read, and that stopping it leaves nothing behind.
#include "console/core/consoleprocess.h"
#include "console/core/consolestop.h"

#include "zunprocesses.h"
#include "zuntest.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using Zun::ConsoleProcess;

namespace {

using ZunTest::groupGone;
using ZunTest::processGone;

// Reads until `done` holds for what was read, or five seconds have passed.
QByteArray readUntil(ConsoleProcess& p, const std::function<bool(const QByteArray&)>& done)
{
    QByteArray out;
    // The caller checks what it needs in what came.
    (void)QTest::qWaitFor(
        [&] {
            out += p.read(4096);
            return done(out);
        },
        5000);
    return out;
}

// Every signal the shared stopper sends while it lives, with whether the process (or, for
// a group, its leader) was still unreaped at that moment; the signals are sent.
struct SignalLog {
    struct Call {
        qint64 target;
        int signal;
        bool held;
    };
    QList<Call> calls;

    SignalLog()
    {
        Zun::ConsoleStopper::shared()->setSender([this](qint64 target, int signal) {
            calls.append({target, signal, !processGone(qAbs(target))});
            return ::kill(pid_t(target), signal);
        });
    }
    ~SignalLog() { Zun::ConsoleStopper::shared()->setSender({}); }
    int groupSignals(qint64 pgid, int signal) const
    {
        return int(std::count_if(calls.begin(), calls.end(), [&](const Call& c) {
            return c.target == -pgid && c.signal == signal;
        }));
    }
};

} // namespace

class TestConsoleProcess : public QObject {
    Q_OBJECT

private slots:
    // Folder names that would run commands if they were ever part of a command line.
    void startsInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("semicolon") << "x;touch pwned";
        QTest::newRow("command substitution and space") << "a $(touch pwned) b";
        QTest::newRow("backquotes and quote") << "q`touch pwned`'\"";
        QTest::newRow("leading dash") << "-c touch pwned";
    }
    void startsInTheFolder()
    {
        QFETCH(QString, name);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir(name));
        const QString dir = root.filePath(name);
        const QString saved = QDir::currentPath();
        QDir::setCurrent(root.path());
        ConsoleProcess p;
        const Zun::ConsoleStart started = p.start(dir + u'/');
        QDir::setCurrent(saved);
        QVERIFY2(started.ok, qPrintable(started.message));
        QVERIFY(p.isRunning());
        QVERIFY(p.send("pwd; echo done-$((40+2))"));
        const QByteArray out =
            readUntil(p, [](const QByteArray& o) { return o.contains("done-42"); });
        QVERIFY2(out.contains(dir.toUtf8() + '\n'), out.constData());
        p.stop();
        for (const QString& where : {root.path(), dir, saved})
            QVERIFY2(!QFileInfo::exists(where + "/pwned"), qPrintable(where));
    }

    void failedStart()
    {
        QTemporaryDir root;
        const QString missing = root.filePath("missing folder");
        ConsoleProcess p;
        const Zun::ConsoleStart started = p.start(missing);
        QVERIFY(!started.ok);
        QVERIFY2(started.message.contains(missing), qPrintable(started.message));
        QVERIFY(!p.isRunning());
        QVERIFY(!p.hasOutput());
        QVERIFY(!p.send("echo nobody"));
    }

    // Longer than any fixed buffer: the whole command goes, with its line break.
    void longCommandGoesWhole()
    {
        ConsoleProcess p;
        QVERIFY(p.start(QString()).ok);
        const QByteArray word(5000, 'w');
        QVERIFY(p.send("echo " + word));
        QVERIFY(p.send("echo second"));
        // Each output line follows a prompt.
        const QByteArray out =
            readUntil(p, [](const QByteArray& o) { return o.contains(" second\n"); });
        QVERIFY2(out.contains(" " + word + "\n"), out.right(200).constData());
        QVERIFY(out.contains(" second\n"));
    }

    // Output is kept as written: nothing that looks like the command is taken off it.
    void outputIsNotStripped()
    {
        ConsoleProcess p;
        QVERIFY(p.start(QString()).ok);
        QVERIFY(p.send("echo ls_notes.txt; echo echo"));
        const QByteArray out =
            readUntil(p, [](const QByteArray& o) { return o.contains("\necho\n"); });
        QVERIFY2(out.contains("ls_notes.txt\n"), out.constData());
    }

    // A character whose bytes come in two writes, with a pause between the reads.
    void characterSplitBetweenReads()
    {
        ConsoleProcess p;
        QVERIFY(p.start(QString()).ok);
        QVERIFY(p.send("printf 'A\\343\\201'; sleep 0.4; printf '\\202Z\\n'"));
        QByteArray out;
        int reads = 0;
        (void)QTest::qWaitFor(
            [&] {
                const QByteArray piece = p.read(4096);
                reads += !piece.isEmpty();
                out += piece;
                return out.contains("Z\n");
            },
            5000);
        QVERIFY2(out.contains("A\xE3\x81\x82Z\n"), out.toHex(' ').constData());
        QVERIFY(!out.contains("\xEF\xBF\xBD"));
        QVERIFY(reads >= 2);
    }

    // Typed text is UTF-8 in a UTF-8 locale and reaches the shell unchanged.
    void typedTextArrives()
    {
        ConsoleProcess p;
        QVERIFY(p.start(QString()).ok);
        QVERIFY(p.send("echo \xE3\x81\x82\xE3\x81\x84 | od -An -tx1"));
        const QByteArray out = readUntil(p, [](const QByteArray& o) { return o.contains("0a\n"); });
        QVERIFY2(out.contains("e3 81 82 e3 81 84 0a"), out.constData());
    }

    void exitEndsIt()
    {
        ConsoleProcess p;
        QVERIFY(p.start(QString()).ok);
        QVERIFY(p.send("echo bye; exit"));
        const QByteArray out = readUntil(p, [&p](const QByteArray&) { return !p.isRunning(); });
        QTRY_VERIFY(!p.isRunning());
        QByteArray rest;
        while (p.hasOutput())
            rest += p.read(4096);
        QVERIFY((out + rest).contains("bye\n"));
        QVERIFY(!p.send("echo late"));
    }

    // Stopping ends the shell and what it runs, in the foreground or the background, also
    // what ignores every signal but the last; the call returns at once and the event loop
    // runs on while the stop escalates, until the shell is reaped.
    void stopEndsEverything_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("idle shell") << QByteArray("true");
        QTest::newRow("foreground command") << QByteArray("sleep 30");
        QTest::newRow("background command") << QByteArray("sleep 30 &");
        QTest::newRow("command ignoring hang-up") << QByteArray("trap '' HUP; sleep 30");
        QTest::newRow("shell ignoring every request")
            << QByteArray("trap '' HUP INT TERM; sleep 30");
        QTest::newRow("child ignoring every request")
            << QByteArray("sh -c 'trap \"\" HUP INT TERM; sleep 100'");
        QTest::newRow("background child ignoring every request")
            << QByteArray("sh -c 'trap \"\" HUP INT TERM; sleep 100' &");
    }
    void stopEndsEverything()
    {
        QFETCH(QByteArray, command);
        SignalLog log;
        ConsoleProcess p;
        QVERIFY(p.start(QString()).ok);
        const qint64 pid = p.processId();
        QVERIFY(pid > 0);
        QVERIFY(p.send(command + "; echo started"));
        readUntil(p, [](const QByteArray& o) { return o.contains("started\n"); });
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start();
        p.stop();
        QVERIFY(!p.isRunning());
        // Nothing was waited for: the shell is held until the group has been killed.
        QVERIFY(!processGone(pid));
        QCOMPARE(ticks, 0);
        // How many ticks pass before the shell is gone depends on the machine's load (a shell
        // that ends on the first signals goes at once); that stop() came back before the shell
        // was gone, without running the event loop, is what shows the window is not held.
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 10000);
        QTRY_VERIFY(groupGone(pid));
        // The shared stopper may still hold the shells of earlier tests for their last second.
        QTRY_COMPARE_WITH_TIMEOUT(Zun::ConsoleStopper::shared()->pending(), 0, 10000);
        QCOMPARE(log.groupSignals(pid, SIGKILL), 1);
        for (const SignalLog::Call& call : std::as_const(log.calls))
            QVERIFY2(call.held, qPrintable(QStringLiteral("%1 to %2 after the shell was reaped")
                                               .arg(call.signal)
                                               .arg(call.target)));
    }

    // A shell that has ended and been reaped is not signalled, nor its group: the id may
    // belong to another process by now.
    void noSignalAfterTheShellIsReaped_data()
    {
        QTest::addColumn<bool>("letGo");
        QTest::newRow("shell exited") << false;
        QTest::newRow("shell let go, ended on its input's end") << true;
    }
    void noSignalAfterTheShellIsReaped()
    {
        QFETCH(bool, letGo);
        SignalLog log;
        ConsoleProcess p;
        QVERIFY(p.start(QString()).ok);
        const qint64 pid = p.processId();
        if (letGo)
            p.closeHandles();
        else
            QVERIFY(p.send("exit"));
        QTRY_VERIFY(processGone(pid));
        QTRY_VERIFY(!p.isRunning());
        // Shells of earlier tests may still be pending; this one is not added to them.
        const int pending = Zun::ConsoleStopper::shared()->pending();
        p.stop();
        QCOMPARE(Zun::ConsoleStopper::shared()->pending(), pending);
        QTest::qWait(50);
        QCOMPARE(log.calls.size(), 0);
    }

    // The console goes away while its stop is pending (the page closes), or the program
    // ends: the shell and its group are ended all the same, and the shell is reaped.
    void endsWhenStopperOrConsoleGoes_data()
    {
        QTest::addColumn<bool>("programEnds");
        QTest::newRow("console object deleted") << false;
        QTest::newRow("program ends") << true;
    }
    void endsWhenStopperOrConsoleGoes()
    {
        QFETCH(bool, programEnds);
        auto* stopper = new Zun::ConsoleStopper;
        // Longer than the test waits: only the end of the program can cut it short.
        stopper->setGraceMs(programEnds ? 60000 : 200);
        qint64 pid = 0;
        {
            ConsoleProcess p;
            QVERIFY(p.start(QString()).ok);
            pid = p.processId();
            QVERIFY(p.send("trap '' HUP INT TERM; sh -c 'trap \"\" HUP INT TERM; sleep 100' & "
                           "sleep 100 & echo started"));
            readUntil(p, [](const QByteArray& o) { return o.contains("started\n"); });
            p.setStopper(stopper);
        }
        QCOMPARE(stopper->pending(), 1);
        QVERIFY(!processGone(pid));
        if (programEnds) {
            delete stopper;
            QVERIFY(processGone(pid));
        } else {
            QTRY_VERIFY(processGone(pid));
            QCOMPARE(stopper->pending(), 0);
            delete stopper;
        }
        QTRY_VERIFY(groupGone(pid));
    }

    // Closing the handles lets the shell end on its own when it reads the end of its input.
    void closedHandlesLetItEnd()
    {
        ConsoleProcess p;
        QVERIFY(p.start(QString()).ok);
        const qint64 pid = p.processId();
        p.closeHandles();
        QVERIFY(!p.isRunning());
        QVERIFY(!p.send("echo nobody"));
        QTRY_VERIFY(processGone(pid));
    }

    // A new start lets the old shell go and reads only the new one.
    void startAgain()
    {
        ConsoleProcess p;
        QVERIFY(p.start(QString()).ok);
        const qint64 first = p.processId();
        QVERIFY(p.send("sleep 0.3; echo from-first"));
        QTemporaryDir root;
        QVERIFY(p.start(root.path()).ok);
        QVERIFY(p.processId() != first);
        QVERIFY(p.send("sleep 0.6; echo from-second"));
        const QByteArray out =
            readUntil(p, [](const QByteArray& o) { return o.contains("from-second"); });
        QVERIFY(!out.contains("from-first"));
        QTRY_VERIFY(processGone(first));
    }
};

ZUN_TEST(TestConsoleProcess)
#include "tst_consoleprocess.moc"
