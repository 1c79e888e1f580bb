#include "console/ui/zunCommandWindow.h"

#include "editor/ui/zunEditPage.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

void addText(TZunEdit* edit, const QByteArray& bytes)
{
    // ADDTEXT takes a length (output may hold NUL bytes) and leaves the caret after the text.
    edit->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(bytes.size()),
                        bytes.constData());
}

QString withoutLineBreak(QString text)
{
    while (!text.isEmpty() && (text.back() == u'\n' || text.back() == u'\r'))
        text.chop(1);
    return text;
}

} // namespace

TZunCommandWindow::TZunCommandWindow(TZunEdit* edit) : QObject(edit), m_edit(edit)
{
    ConsoleTimer = new QTimer(this);
    ConsoleTimer->setInterval(PollIntervalMs);
    connect(ConsoleTimer, &QTimer::timeout, this, &TZunCommandWindow::poll);
    // Output after a quiet spell is taken at once rather than at the end of the interval.
    // Only the timer is moved: the poll may end the console and so must not run inside
    // the process's own signal.
    connect(&m_process, &Zun::ConsoleProcess::outputArrived, this, [this] {
        if (ConsoleTimer->isActive() && ConsoleTimer->interval() != 0)
            ConsoleTimer->start(0);
    });
    m_edit->markerDefine(QsciScintilla::Invisible, TZunEdit::MarkConsole);
}

TZunCommandWindow::~TZunCommandWindow()
{
    procStop();
}

void TZunCommandWindow::procStop()
{
    ConsoleTimer->stop();
    m_process.stop();
}

bool TZunCommandWindow::procStartConsole(const QString& directory)
{
    if (m_edit->isReadOnly()) {
        emit failed(
            QStringLiteral("読み取り専用のドキュメントではコマンドウィンドウを使えません : ") +
            (m_edit->FileName().isEmpty() ? directory : m_edit->FileName()));
        return false;
    }
    const bool wasRunning = m_edit->ConsoleMode;
    const Zun::ConsoleStart started = m_process.start(directory);
    if (!started.ok) {
        // The interpreter of an earlier start was let go by the attempt.
        if (wasRunning)
            endConsole();
        emit failed(started.message);
        return false;
    }
    m_edit->ConsoleMode = true;
    const long line =
        m_edit->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                              m_edit->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    const long end = m_edit->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    m_edit->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, end);
    const QByteArray breaks = (m_edit->lineBreak() + m_edit->lineBreak()).toLatin1();
    addText(m_edit, breaks);
    m_edit->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    markOutputLine(int(line) + 2);
    LineSnapshot.clear();
    TypedCommand.clear();
    ConsoleTimer->start(PollIntervalMs);
    return true;
}

void TZunCommandWindow::procEnter()
{
    int line = 0, index = 0;
    m_edit->getCursorPosition(&line, &index);
    if (line != outputLine())
        return;
    const QString text = withoutLineBreak(m_edit->text(line));
    if (!text.startsWith(LineSnapshot) || !m_process.isRunning())
        return;
    TypedCommand = text.mid(LineSnapshot.size());
    emit commandSent(TypedCommand);
    m_process.send(TypedCommand.toUtf8());
    // The shell does not echo its input: the line break the user typed is shown here, and
    // the output of the command starts on the next line.
    const long end = m_edit->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, long(line));
    m_edit->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, end);
    const QByteArray lineBreak = m_edit->lineBreak().toLatin1();
    addText(m_edit, lineBreak);
    m_edit->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    markOutputLine(line + 1);
    LineSnapshot.clear();
}

void TZunCommandWindow::poll()
{
    if (!m_edit->ConsoleMode) {
        endConsole();
        return;
    }
    // What is waiting is taken slice by slice until the budget is spent: a flood of output
    // arrives at full speed and the window still paints and takes keys in between.
    QElapsedTimer clock;
    clock.start();
    bool inserted = false;
    while (m_process.hasOutput() && clock.elapsed() < PollBudgetMs) {
        const QByteArray text = m_process.read(ReadSlice);
        if (!text.isEmpty()) {
            insertOutput(text);
            inserted = true;
        }
    }
    if (inserted) {
        LineSnapshot = withoutLineBreak(m_edit->text(outputLine()));
        m_edit->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    }
    if (const QString error = m_process.error(); !error.isEmpty()) {
        // Said once: the console ends with it.
        endConsole();
        emit failed(error);
        return;
    }
    if (!m_process.isRunning() && !m_process.hasOutput()) {
        endConsole();
        return;
    }
    // More is waiting: the next poll comes as soon as the window has painted and taken its
    // input, not a whole interval later. A timer rather than a queued call: Qt runs timers
    // (repainting among them) only once the queue is empty, so a chain of queued calls
    // would keep the window from painting.
    const int interval = m_process.hasOutput() ? 0 : PollIntervalMs;
    if (ConsoleTimer->interval() != interval)
        ConsoleTimer->setInterval(interval);
}

void TZunCommandWindow::insertOutput(const QByteArray& utf8)
{
    // The interpreter ends lines with LF (CR LF on Windows); the document keeps its own.
    QByteArray text = utf8;
    const QByteArray lineBreak = m_edit->lineBreak().toLatin1();
    if (text.contains('\n')) {
        text.replace("\r\n", "\n");
        if (lineBreak != "\n")
            text.replace("\n", lineBreak);
    }
    const long caret = m_edit->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long line = m_edit->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret);
    const long end = m_edit->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    m_edit->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, end);
    addText(m_edit, text);
    const long after =
        m_edit->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                              m_edit->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    markOutputLine(int(after));
}

// The line is found by its marker rather than by a marker handle: Scintilla looks a handle
// up line by line from the top, which costs seconds over a million lines of output, while
// the marker sits at or near the end and is found from there.
void TZunCommandWindow::markOutputLine(int line)
{
    if (const int old = outputLine(); old >= 0)
        m_edit->SendScintilla(QsciScintillaBase::SCI_MARKERDELETE, long(old),
                              long(TZunEdit::MarkConsole));
    if (line >= 0)
        m_edit->SendScintilla(QsciScintillaBase::SCI_MARKERADD, long(line),
                              long(TZunEdit::MarkConsole));
}

int TZunCommandWindow::outputLine() const
{
    return int(m_edit->SendScintilla(QsciScintillaBase::SCI_MARKERPREVIOUS,
                                     long(m_edit->lines() - 1), long(1 << TZunEdit::MarkConsole)));
}

void TZunCommandWindow::endConsole()
{
    ConsoleTimer->stop();
    m_edit->ConsoleMode = false;
    m_process.closeHandles();
    markOutputLine(-1);
    LineSnapshot.clear();
    const QString lineBreak = m_edit->lineBreak();
    const QByteArray text =
        (lineBreak + lineBreak + QLatin1String(ExitText) + lineBreak).toLatin1();
    addText(m_edit, text);
    m_edit->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    emit consoleEnded();
}
