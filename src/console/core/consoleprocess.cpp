#include "console/core/consoleprocess.h"

#include "documents/core/encoding.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace Zun {

namespace {

// How long an interpreter that was told "exit" may take before it is hung up, and how
// long each further step waits. Closing a page waits this long at most.
constexpr int kExitGraceMs = 200;
constexpr int kHangUpGraceMs = 1000;
constexpr int kKillWaitMs = 3000;

#ifdef Q_OS_WIN
constexpr const char* kLineBreak = "\r\n";
#else
constexpr const char* kLineBreak = "\n";
#endif

// `group` is the interpreter's process id: it leads its own process group (setsid at the
// start), and the commands it runs, in the foreground or the background, are in it too.
void signalGroup(QProcess* process, qint64 group, bool kill)
{
#ifdef Q_OS_UNIX
    Q_UNUSED(process)
    if (group > 0)
        ::kill(-pid_t(group), kill ? SIGKILL : SIGHUP);
#else
    Q_UNUSED(group)
    process->kill();
#endif
}

} // namespace

ConsoleProcess::ConsoleProcess(QObject* parent) : QObject(parent) {}

ConsoleProcess::~ConsoleProcess()
{
    stop();
}

QString ConsoleProcess::program()
{
#ifdef Q_OS_WIN
    return QStringLiteral("cmd.exe");
#else
    return QStringLiteral("/bin/sh");
#endif
}

QStringList ConsoleProcess::arguments()
{
#ifdef Q_OS_WIN
    return {};
#else
    // Interactive: a prompt before each command, and a failing command does not end it.
    // "+m": there is no terminal to run jobs on, so the shell need not say so first.
    return {QStringLiteral("+m"), QStringLiteral("-i")};
#endif
}

ConsoleStart ConsoleProcess::start(const QString& directory)
{
    closeHandles();
    auto* process = new QProcess(this);
    process->setProgram(program());
    process->setArguments(arguments());
    process->setProcessChannelMode(QProcess::MergedChannels);
    if (!directory.isEmpty())
        process->setWorkingDirectory(directory);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Programs that look at the terminal get one that knows no escape sequences.
    env.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
    process->setProcessEnvironment(env);
#ifdef Q_OS_UNIX
    // A session of its own: an interactive shell must not take over the terminal this
    // program may have been started from, and closing the page can hang up the shell
    // together with the commands it runs.
    process->setChildProcessModifier([] { ::setsid(); });
#endif
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
        if (process != m_process || !m_error.isEmpty())
            return;
        if (e == QProcess::ReadError)
            m_error = QStringLiteral("コマンドの出力を読み取れません : ") + process->errorString();
        else if (e == QProcess::WriteError)
            m_error = QStringLiteral("コマンドを送れません : ") + process->errorString();
    });
    connect(process, &QProcess::readyRead, this, [this, process] {
        if (process == m_process)
            emit outputArrived();
    });
    process->start();
    if (!process->waitForStarted(5000)) {
        ConsoleStart result;
        result.message =
            QStringLiteral("コマンドインタープリタを起動できません : %1\n%2")
                .arg(directory.isEmpty() ? program() : QDir::toNativeSeparators(directory),
                     process->errorString());
        delete process;
        return result;
    }
    m_process = process;
    m_groups.insert(process, process->processId());
    m_locale = processLocale();
    m_decoder = std::make_unique<ConsoleTextDecoder>(m_locale);
    m_flushed = false;
    m_error.clear();
    return ConsoleStart{true, QString()};
}

bool ConsoleProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 ConsoleProcess::processId() const
{
    return m_process ? m_process->processId() : 0;
}

bool ConsoleProcess::hasOutput() const
{
    if (!m_process)
        return false;
    return m_process->bytesAvailable() > 0 ||
           (m_process->state() == QProcess::NotRunning && !m_flushed);
}

QByteArray ConsoleProcess::read(qint64 maxBytes)
{
    if (!m_process)
        return {};
    QByteArray text = m_decoder->toUtf8(m_process->read(maxBytes));
    if (m_process->state() == QProcess::NotRunning && m_process->bytesAvailable() == 0 &&
        !m_flushed) {
        text += m_decoder->flush();
        m_flushed = true;
    }
    return text;
}

bool ConsoleProcess::send(const QByteArray& utf8Command)
{
    if (!isRunning())
        return false;
    QByteArray bytes = utf8ToConsoleText(utf8Command, m_locale);
    bytes += kLineBreak;
    // Buffered by QProcess and written as the pipe takes it: a long command goes whole.
    return m_process->write(bytes) == bytes.size();
}

void ConsoleProcess::closeHandles()
{
    QProcess* process = m_process;
    m_process = nullptr;
    m_decoder.reset();
    if (!process)
        return;
    if (process->state() == QProcess::NotRunning) {
        m_groups.remove(process);
        delete process;
        return;
    }
    process->closeWriteChannel();
    // What it still writes is read and dropped: a command that never stops writing must
    // not fill this program's memory.
    process->closeReadChannel(QProcess::StandardOutput);
    m_retired.append(process);
    connect(process, &QProcess::finished, this, [this, process] {
        if (m_retired.removeOne(process)) {
            m_groups.remove(process);
            process->deleteLater();
        }
    });
}

void ConsoleProcess::stopProcess(QProcess* process, bool sendExit)
{
    if (process->state() != QProcess::NotRunning) {
        if (sendExit)
            process->write(QByteArray("exit") + kLineBreak);
        process->closeWriteChannel();
        process->waitForFinished(kExitGraceMs);
    }
    // Commands the shell left in the background are hung up too, as when a terminal
    // closes; the shell itself when it is still busy with one.
    const qint64 group = m_groups.take(process);
    signalGroup(process, group, false);
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(kHangUpGraceMs)) {
        signalGroup(process, group, true);
        process->waitForFinished(kKillWaitMs);
    }
    if (process->state() != QProcess::NotRunning) {
        // Should the group signal have missed it: QProcess kills and reaps its child.
        process->kill();
        process->waitForFinished(kKillWaitMs);
    }
}

void ConsoleProcess::stop()
{
    if (m_process) {
        stopProcess(m_process, true);
        delete m_process;
        m_process = nullptr;
    }
    const QList<QProcess*> retired = std::exchange(m_retired, {});
    for (QProcess* process : retired) {
        stopProcess(process, false);
        delete process;
    }
    m_decoder.reset();
}

} // namespace Zun
