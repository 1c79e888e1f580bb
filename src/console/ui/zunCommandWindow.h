#pragma once
// The console of a text page: the document shows what the interpreter writes, and Enter on
// the line that output ended on sends what the user typed after it. What is typed there
// while output arrives stays after the newest output, caret and all, as type-ahead. At most
// one per TZunEdit, attached by whoever sets the editor up and then owned by it; the
// editor's ConsoleMode says whether it is bound to an interpreter.
#include "console/core/consoleinput.h"
#include "console/core/consoleprocess.h"
#include "editor/ui/zunEditConsole.h"

#include <QObject>
#include <QString>

class QTimer;
class TZunEdit;

class TZunCommandWindow : public QObject, public TZunEditConsole {
    Q_OBJECT
public:
    // The editor's console, created on the first call.
    static TZunCommandWindow* attach(TZunEdit* edit);
    // The editor's console; null when none was attached.
    static TZunCommandWindow* of(const TZunEdit* edit);
    // Ends the interpreter (procStop) without touching the editor, which may be half gone.
    ~TZunCommandWindow() override;

    // Poll interval, and the time one poll may spend taking output before the window
    // paints and takes keys again (output still waiting is taken right after that).
    static constexpr int PollIntervalMs = 100;
    static constexpr int PollBudgetMs = 40;
    // Output is taken in slices of this size until the budget is spent.
    static constexpr qint64 ReadSlice = 64 * 1024;
    // The closing line, written when the console ends.
    static constexpr const char* ExitText = "--- Exit Command Window...See You!";

    // Starts an interpreter in `directory` (empty: this program's working directory) and
    // puts the editor in console mode. False when it did not start: then failed() was
    // emitted and the editor stays as it was.
    bool procStartConsole(const QString& directory) override;
    // Enter in console mode (the key is consumed whatever happens): on the line the last
    // output ended on, the text typed after that output is sent; anywhere else nothing.
    void procEnter() override;
    // Ends the interpreter and what it runs (the page closes) without waiting for that.
    void procStop();
    // Interpreter output (UTF-8, the interpreter's line breaks) into the document at the
    // output end, before what the user is typing there. The poll feeds it.
    void showOutput(const QByteArray& utf8);
    bool procIsRunning() const { return m_process.isRunning(); }
    Zun::ConsoleProcess& process() { return m_process; }

    // The caret line right after the last output was inserted: what the user types is what
    // follows it on that line.
    QString LineSnapshot;
    QString TypedCommand;
    QTimer* ConsoleTimer = nullptr;

signals:
    // A command went to the interpreter, as typed (the window's command history).
    void commandSent(const QString& command);
    // Something the user must be told; the receiver shows it later, never inside the poll.
    void failed(const QString& message);
    // Console mode has ended and the closing line is in the document.
    void consoleEnded();

private:
    explicit TZunCommandWindow(TZunEdit* edit);

    // Output of one poll goes in at one place, piece after piece.
    struct OutputSpot {
        long position = -1; // where the next piece goes; -1: not looked up yet
        long inserted = 0;
        long lineStart = 0;
        long lineEnd = 0;   // the line's end before the output
        long outputEnd = 0; // offset of the output end on the line before the output
        long caret = 0;     // where the caret and the anchor were before the output
        long anchor = 0;
    };
    void poll();
    void beginOutput(OutputSpot& spot);
    void addOutput(OutputSpot& spot, const QByteArray& text);
    void endOutput(const OutputSpot& spot);
    // The input method is composing somewhere in the document: its text is held by the
    // component, which takes back every change since the composition began when it
    // updates it, output included.
    bool composing() const;
    QByteArray lineBytes(long line) const;
    // The line the last output ended on carries the MarkConsole marker; -1: none.
    void markOutputLine(int line);
    int outputLine() const;
    void endConsole();

    TZunEdit* m_edit;
    Zun::ConsoleProcess m_process;
    Zun::ConsoleLineBreaks m_breaks;
    QByteArray m_snapshot; // LineSnapshot as the document holds it (UTF-8)
};
