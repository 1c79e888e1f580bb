#include "console/ui/zunCommandWindow.h"

#include "editor/ui/zunEditPage.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

void addText(TZunEdit* edit, const QByteArray& bytes)
{
    // Leaves the caret after the text.
    edit->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(bytes.size()),
                        bytes.constData());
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
    connect(this, &TZunCommandWindow::failed, m_edit, &TZunEdit::messageRequested);
    m_edit->setConsole(this);
}

TZunCommandWindow* TZunCommandWindow::attach(TZunEdit* edit)
{
    if (TZunCommandWindow* console = of(edit))
        return console;
    return new TZunCommandWindow(edit);
}

TZunCommandWindow* TZunCommandWindow::of(const TZunEdit* edit)
{
    // Only this class registers itself with an editor.
    return static_cast<TZunCommandWindow*>(edit->console());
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
    m_breaks = Zun::ConsoleLineBreaks(m_edit->lineBreak().toLatin1());
    m_snapshot.clear();
    LineSnapshot.clear();
    TypedCommand.clear();
    ConsoleTimer->start(PollIntervalMs);
    return true;
}

void TZunCommandWindow::procEnter()
{
    int line = 0, index = 0;
    m_edit->getCursorPosition(&line, &index);
    if (line != outputLine() || !m_process.isRunning())
        return;
    const QByteArray text = lineBytes(line);
    const std::optional<QByteArray> command = Zun::ConsolePromptLine(text, m_snapshot).command();
    if (!command)
        return;
    TypedCommand = QString::fromUtf8(*command);
    emit commandSent(TypedCommand);
    m_process.send(*command);
    // The shell does not echo its input: the line break the user typed is shown here, and
    // the output of the command starts on the next line.
    const long end = m_edit->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, long(line));
    m_edit->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, end);
    const QByteArray lineBreak = m_edit->lineBreak().toLatin1();
    addText(m_edit, lineBreak);
    m_edit->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    markOutputLine(line + 1);
    m_snapshot.clear();
    LineSnapshot.clear();
}

void TZunCommandWindow::showOutput(const QByteArray& utf8)
{
    OutputSpot spot;
    addOutput(spot, m_breaks.convert(utf8));
    endOutput(spot);
}

void TZunCommandWindow::poll()
{
    // Output and the closing line wait in the pipe until the composition is committed.
    if (composing()) {
        ConsoleTimer->setInterval(PollIntervalMs);
        return;
    }
    if (!m_edit->ConsoleMode) {
        endConsole();
        return;
    }
    // What is waiting is taken slice by slice until the budget is spent: a flood of output
    // arrives at full speed and the window still paints and takes keys in between.
    QElapsedTimer clock;
    clock.start();
    OutputSpot spot;
    while (m_process.hasOutput() && clock.elapsed() < PollBudgetMs)
        addOutput(spot, m_breaks.convert(m_process.read(ReadSlice)));
    endOutput(spot);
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

void TZunCommandWindow::beginOutput(OutputSpot& spot)
{
    int line = outputLine();
    if (line < 0) {
        // The marked line is gone: output continues at the end of the caret line, and all
        // of that line counts as output.
        line =
            int(m_edit->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                      m_edit->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
        markOutputLine(line);
        m_snapshot = lineBytes(line);
    }
    const QByteArray text = lineBytes(line);
    const Zun::ConsolePromptLine prompt(text, m_snapshot);
    spot.lineStart = m_edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(line));
    spot.lineEnd = spot.lineStart + long(text.size());
    spot.outputEnd = long(prompt.outputEnd());
    spot.position = spot.lineStart + spot.outputEnd;
    spot.caret = m_edit->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    spot.anchor = m_edit->SendScintilla(QsciScintillaBase::SCI_GETANCHOR);
}

void TZunCommandWindow::addOutput(OutputSpot& spot, const QByteArray& text)
{
    if (text.isEmpty())
        return;
    if (spot.position < 0)
        beginOutput(spot);
    // The target takes a length (output may hold NUL bytes) and leaves the selection alone.
    m_edit->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, spot.position, spot.position);
    m_edit->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                          static_cast<unsigned long>(text.size()), text.constData());
    spot.position += long(text.size());
    spot.inserted += long(text.size());
}

void TZunCommandWindow::endOutput(const OutputSpot& spot)
{
    if (spot.inserted == 0)
        return;
    const long line = m_edit->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, spot.position);
    markOutputLine(int(line));
    // What the user is typing moved on with the output: the line it left is output now, and
    // the editor's mark of the edited line (trailing blanks go once the caret leaves it)
    // would take the blank off a prompt there.
    const long before =
        m_edit->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, spot.lineStart);
    if (line != before && (m_edit->SendScintilla(QsciScintillaBase::SCI_MARKERGET, before) &
                           (1 << TZunEdit::MarkTrim)))
        m_edit->SendScintilla(QsciScintillaBase::SCI_MARKERDELETE, before,
                              long(TZunEdit::MarkTrim));
    const long start = m_edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    m_snapshot.resize(spot.position - start + 1);
    m_edit->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, spot.position,
                          m_snapshot.data());
    m_snapshot.chop(1);
    LineSnapshot = QString::fromUtf8(m_snapshot);

    // The component moves positions after the output along by itself, but not those right
    // at the output end: a caret there, at the start of what the user is typing, must stay
    // in front of the typed text. Positions elsewhere in the document stay where they are.
    const auto onLine = [&](long position) {
        return position >= spot.lineStart && position <= spot.lineEnd;
    };
    const auto after = [&](long position) {
        if (!onLine(position))
            return position > spot.lineEnd ? position + spot.inserted : position;
        return spot.lineStart + long(Zun::ConsolePromptLine::positionAfterOutput(
                                    position - spot.lineStart, spot.outputEnd, spot.inserted));
    };
    const long caret = after(spot.caret);
    const long anchor = after(spot.anchor);
    if (caret != m_edit->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS) ||
        anchor != m_edit->SendScintilla(QsciScintillaBase::SCI_GETANCHOR))
        m_edit->SendScintilla(QsciScintillaBase::SCI_SETSEL, anchor, caret);
    // The view follows the output while the user types on the console line; one who reads
    // or edits elsewhere keeps the view.
    if (onLine(spot.caret) && spot.caret - spot.lineStart >= spot.outputEnd)
        m_edit->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

bool TZunCommandWindow::composing() const
{
    const long length = m_edit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (long indicator = QsciScintillaBase::INDIC_IME;
         indicator <= QsciScintillaBase::INDIC_IME_MAX; ++indicator) {
        if (m_edit->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, 0L) != 0)
            return true;
        // 0 when the indicator was never used.
        const long end = m_edit->SendScintilla(QsciScintillaBase::SCI_INDICATOREND, indicator, 0L);
        if (end > 0 && end < length)
            return true;
    }
    return false;
}

QByteArray TZunCommandWindow::lineBytes(long line) const
{
    const long start = m_edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long end = m_edit->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    QByteArray text(end - start + 1, Qt::Uninitialized);
    m_edit->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, end, text.data());
    text.chop(1);
    return text;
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
    // The closing line goes after the end of the console line, after anything typed there
    // and never sent; the caret follows it only from that typed text.
    const QString lineBreak = m_edit->lineBreak();
    const QByteArray text =
        m_breaks.flush() + (lineBreak + lineBreak + QLatin1String(ExitText) + lineBreak).toLatin1();
    const long caret = m_edit->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const int line = outputLine();
    long at = caret;
    bool caretFollows = true;
    if (line >= 0) {
        const QByteArray current = lineBytes(line);
        const long start =
            m_edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(line));
        at = start + long(current.size());
        const long outputEnd =
            start + long(Zun::ConsolePromptLine(current, m_snapshot).outputEnd());
        caretFollows = caret >= outputEnd && caret <= at;
    }
    markOutputLine(-1);
    m_snapshot.clear();
    LineSnapshot.clear();
    m_edit->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, at, at);
    m_edit->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                          static_cast<unsigned long>(text.size()), text.constData());
    if (caretFollows) {
        m_edit->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, at + long(text.size()));
        m_edit->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    }
    emit consoleEnded();
}
