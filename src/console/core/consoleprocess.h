#pragma once
// The command interpreter behind a console page: /bin/sh (cmd.exe on Windows) started in a
// chosen folder, its input fed one command at a time, its output and errors read as one
// stream and decoded with one stateful decoder, so a character cut between two reads
// arrives whole. Nothing here waits for output: the page polls.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace Zun {

class ConsoleStopper;
class ConsoleTextDecoder;

struct ConsoleStart {
    bool ok = false;
    QString message; // why the interpreter did not start (Japanese, for the user)
};

class ConsoleProcess : public QObject {
    Q_OBJECT
public:
    explicit ConsoleProcess(QObject* parent = nullptr);
    // Ends every interpreter this object started (stop(): without waiting).
    ~ConsoleProcess() override;

    // The interpreter: the program and its arguments. The folder is the working directory
    // and never part of a command line, so no folder name can run anything.
    static QString program();
    static QStringList arguments();

    // Starts an interpreter in `directory` (this program's working directory when empty).
    // One that still runs from an earlier start is let go first (closeHandles()).
    ConsoleStart start(const QString& directory);
    bool isRunning() const;
    qint64 processId() const;
    // Output not read yet, also after the interpreter has ended.
    bool hasOutput() const;
    // Up to `maxBytes` of the output as UTF-8 (fewer when a character is cut at the end:
    // its start comes with the next read). After the interpreter has ended and its last
    // byte was read, whatever the decoder still holds comes too.
    QByteArray read(qint64 maxBytes);
    // Sends a command typed in the document (UTF-8) with its line break, in the
    // interpreter's encoding, however long. False when no interpreter runs.
    bool send(const QByteArray& utf8Command);
    // A read or write failure of the pipes since the start, for the user; empty when none.
    QString error() const { return m_error; }

    // Lets the interpreter go: its input is closed and it ends when it reads that end;
    // its further output is not kept.
    void closeHandles();
    // Ends every interpreter with the commands it runs, in the foreground or the
    // background, and reaps it; returns at once (ConsoleStopper does the rest).
    void stop();
    // Where stop() hands the interpreters; ConsoleStopper::shared() when none is set.
    void setStopper(ConsoleStopper* stopper);

signals:
    // New output has arrived (from the event loop; read it later, not in the slot).
    void outputArrived();

private:
    QProcess* m_process = nullptr;
    QList<QProcess*> m_retired; // let go by closeHandles(), still running
    QPointer<ConsoleStopper> m_stopper;
    std::unique_ptr<ConsoleTextDecoder> m_decoder;
    QString m_locale;
    bool m_flushed = false;
    QString m_error;
};

} // namespace Zun
