#include "console/core/consoleprocess.h"

#include "console/core/consolestop.h"
#include "documents/core/encoding.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace Zun {

namespace {

#ifdef Q_OS_WIN
constexpr const char* kLineBreak = "\r\n";
#else
constexpr const char* kLineBreak = "\n";
#endif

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
        delete process;
        return;
    }
    process->closeWriteChannel();
    // What it still writes is read and dropped: a command that never stops writing must
    // not fill this program's memory.
    process->closeReadChannel(QProcess::StandardOutput);
    m_retired.append(process);
    connect(process, &QProcess::finished, this, [this, process] {
        if (m_retired.removeOne(process))
            process->deleteLater();
    });
}

void ConsoleProcess::setStopper(ConsoleStopper* stopper)
{
    m_stopper = stopper;
}

void ConsoleProcess::stop()
{
    ConsoleStopper* stopper = m_stopper ? m_stopper.data() : ConsoleStopper::shared();
    // Without an application object no event loop runs the stop: it ends here.
    std::unique_ptr<ConsoleStopper> local;
    if (!stopper) {
        local = std::make_unique<ConsoleStopper>();
        stopper = local.get();
    }
    QList<QProcess*> processes = std::exchange(m_retired, {});
    if (m_process)
        processes.prepend(std::exchange(m_process, nullptr));
    for (QProcess* process : processes) {
        // The stopper owns it now; what this object said about it is over.
        process->disconnect(this);
        stopper->stop(process);
    }
    m_decoder.reset();
}

} // namespace Zun
