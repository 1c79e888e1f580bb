// The interpreter behind a console with a real /bin/sh: where it starts, what it is sent,
// how its output is read, and that stopping it leaves nothing behind.
#include "console/core/consoleprocess.h"

#include "zuntest.h"

#include <QDir>
#include <QTemporaryDir>

using Zun::ConsoleProcess;

namespace {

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

bool processGone(qint64 pid)
{
    // A zombie still has its /proc entry: gone means reaped.
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// No live process left in the group (orphans that ended may wait as zombies for a
// reaper that is not ours).
bool groupGone(qint64 pgid)
{
    const QStringList pids = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile f("/proc/" + pid + "/stat");
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid pgrp ...": the name may hold blanks and brackets.
        const QByteArray stat = f.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLongLong() == pgid && fields[0] != "Z")
            return false;
    }
    return true;
}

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

    // Stopping ends the shell and what it runs, in the foreground or the background, and
    // reaps the shell; it does not wait for the commands to finish.
    void stopEndsEverything_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("idle shell") << QByteArray("true");
        QTest::newRow("foreground command") << QByteArray("sleep 30");
        QTest::newRow("background command") << QByteArray("sleep 30 &");
        QTest::newRow("command ignoring hang-up") << QByteArray("trap '' HUP; sleep 30");
    }
    void stopEndsEverything()
    {
        QFETCH(QByteArray, command);
        ConsoleProcess p;
        QVERIFY(p.start(QString()).ok);
        const qint64 pid = p.processId();
        QVERIFY(pid > 0);
        QVERIFY(p.send(command));
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        p.stop();
        QVERIFY2(clock.elapsed() < 4000, QByteArray::number(clock.elapsed()).constData());
        QVERIFY(!p.isRunning());
        QVERIFY(processGone(pid));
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
