#pragma once
// Ends interpreters that a console let go, without making anyone wait: the call that asks
// for the end returns at once, and the rest happens from the event loop.
//
// Each interpreter leads a process group of its own, and the commands it runs are in it.
// A group is signalled only while its leader is not reaped: while the leader lives or is a
// zombie nobody can be given its id, so a signal cannot hit someone else's group. The
// interpreter's QProcess reaps it from this thread only (on this platform it watches a
// process file descriptor and reaps when the event loop, or one of its waits, sees it
// readable), so a QProcess that does not say NotRunning here has an unreaped child. To
// keep it that way until the group's last signal, the interpreter is stopped (SIGSTOP)
// first and the group is sent only signals an interactive shell catches or ignores: it
// cannot end, and so cannot be reaped, before the SIGKILL that ends the group. (A shell
// told by the user to die of them ends earlier: then the group is not signalled again.)
//
//   requested ─ stop(): interpreter stopped, group interrupted and asked to terminate
//       │        (an interpreter that has already ended but is not reaped yet: the group is
//       │        killed at once, its zombie cannot be held over a wait)
//       ├─ graceMs later ─ group killed ─ killed
//       └─ QProcess reaps ─ reaped (the QProcess is deleted; nothing is signalled again)
// An interpreter already reaped when it is handed over gets no signal at all.
#include <QList>
#include <QObject>

#include <functional>

class QProcess;

namespace Zun {

class ConsoleStopper : public QObject {
    Q_OBJECT
public:
    explicit ConsoleStopper(QObject* parent = nullptr);
    // Ends whatever is still pending at once (finishAll()).
    ~ConsoleStopper() override;

    // The stopper of this program, deleted with the application object, whose end thus
    // ends every pending stop. Null without an application object.
    static ConsoleStopper* shared();

    // Takes `process` (the interpreter of a console, started in a session of its own) and
    // ends it with its process group; returns at once.
    void stop(QProcess* process);
    // The program ends: every group still pending is killed now and its leader reaped.
    // Killed processes end at once, so this waits only as long as the system takes to
    // deliver that.
    void finishAll();
    // Interpreters handed over and not reaped yet.
    int pending() const { return int(m_entries.size()); }

    // How long the group has to end on the first signals before it is killed.
    void setGraceMs(int ms) { m_graceMs = ms; }
    // How signals are sent: kill(2)'s arguments and result. Tests record the calls here.
    using Sender = std::function<int(qint64 pid, int signal)>;
    void setSender(Sender sender);

private:
    enum class State { Requested, Killed };
    struct Entry {
        QProcess* process = nullptr;
        qint64 pid = 0; // the interpreter's id, also its group's
        State state = State::Requested;
    };
    Entry* find(QProcess* process);
    void signalGroup(Entry& entry, int signal);
    void kill(Entry& entry);
    void finished(QProcess* process);

    QList<Entry> m_entries;
    int m_graceMs = 1000;
    Sender m_sender;
};

} // namespace Zun
