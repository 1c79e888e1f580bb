#include "console/core/consolestop.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/wait.h>
#endif

namespace Zun {

namespace {

// A killed process ends as soon as the system delivers the signal; this only bounds the
// wait for one that hangs inside the kernel.
constexpr int kReapWaitMs = 3000;

} // namespace

ConsoleStopper::ConsoleStopper(QObject* parent) : QObject(parent)
{
    setSender({});
}

ConsoleStopper::~ConsoleStopper()
{
    finishAll();
}

ConsoleStopper* ConsoleStopper::shared()
{
    static QPointer<ConsoleStopper> stopper;
    if (!stopper) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        stopper = new ConsoleStopper(app);
    }
    return stopper;
}

void ConsoleStopper::setSender(Sender sender)
{
#ifdef Q_OS_UNIX
    if (!sender)
        sender = [](qint64 pid, int signal) { return ::kill(pid_t(pid), signal); };
#endif
    m_sender = std::move(sender);
}

ConsoleStopper::Entry* ConsoleStopper::find(QProcess* process)
{
    for (Entry& entry : m_entries)
        if (entry.process == process)
            return &entry;
    return nullptr;
}

void ConsoleStopper::stop(QProcess* process)
{
    if (!process || find(process))
        return;
    process->setParent(this);
    if (process->state() == QProcess::NotRunning) {
        // Reaped already: its id may belong to someone else by now.
        delete process;
        return;
    }
#ifdef Q_OS_UNIX
    // Held until the group is killed: a stopped process ends only by that signal. Stopped
    // before its pipes close, or a prompt written meanwhile would end it by SIGPIPE and the
    // group could no longer be signalled.
    m_sender(process->processId(), SIGSTOP);
#endif
    process->closeWriteChannel();
    // What the group still writes is read and dropped.
    process->closeReadChannel(QProcess::StandardOutput);
    m_entries.append(Entry{process, process->processId(), State::Requested});
    // Only the QProcess's own end is waited for: the reaping happens in it.
    connect(process, &QProcess::finished, this, [this, process] { finished(process); });
    Entry& entry = m_entries.last();
#ifdef Q_OS_UNIX
    siginfo_t info{};
    if (::waitid(P_PID, id_t(entry.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid != 0) {
        // It ended before it could be stopped, and its QProcess reaps it at the next
        // chance: the group gets its last signal now.
        kill(entry);
        return;
    }
    // What the commands get to clean up on. Not a hang-up: its default action would end
    // even the stopped interpreter, which an interactive shell saves from these two by
    // catching the first and ignoring the second.
    signalGroup(entry, SIGINT);
    signalGroup(entry, SIGTERM);
    QTimer::singleShot(m_graceMs, process, [this, process] {
        if (Entry* pending = find(process))
            kill(*pending);
    });
#else
    kill(entry);
#endif
}

void ConsoleStopper::signalGroup(Entry& entry, int signal)
{
#ifdef Q_OS_UNIX
    // Unreaped, see the header; the QProcess reaps only in this thread. The system is asked
    // too, for a Qt that reaps from a signal handler instead (kernels without process file
    // descriptors): there this narrows the gap it cannot close.
    siginfo_t info{};
    if (entry.pid > 0 && entry.process->state() != QProcess::NotRunning &&
        ::waitid(P_PID, id_t(entry.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
        m_sender(-entry.pid, signal);
#else
    Q_UNUSED(entry)
    Q_UNUSED(signal)
#endif
}

void ConsoleStopper::kill(Entry& entry)
{
    if (entry.state == State::Killed)
        return;
    entry.state = State::Killed;
#ifdef Q_OS_UNIX
    signalGroup(entry, SIGKILL);
#else
    entry.process->kill();
#endif
}

void ConsoleStopper::finished(QProcess* process)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].process != process)
            continue;
        m_entries.removeAt(i);
        // Not inside its own signal.
        process->deleteLater();
        return;
    }
}

void ConsoleStopper::finishAll()
{
    for (Entry& entry : m_entries)
        kill(entry);
    QList<QPointer<QProcess>> processes;
    for (const Entry& entry : std::as_const(m_entries))
        processes.append(entry.process);
    for (const QPointer<QProcess>& process : processes) {
        // finished() runs inside the wait and takes the entry off.
        if (process && process->state() != QProcess::NotRunning)
            process->waitForFinished(kReapWaitMs);
    }
}

} // namespace Zun
