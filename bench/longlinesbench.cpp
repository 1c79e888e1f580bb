// Files of very long lines in a real (offscreen) main window: open, first paint, scroll to
// the middle, caret to the end of a line, typing there, save.
//   bench_longlines corpus DIR        writes lines_100x1mb.txt and one_line_50mb.txt
//   bench_longlines run FILE          prints "<name> <value>" lines for run.sh:
//     open_to_idle_s   from the open command to the first paint and one more pass of the
//                      event loop (not to idle: later timers are not waited for)
//     max_stall_ms     the longest time the event loop was blocked after the first paint
//                      (scrolling, the caret to a line's end, typing; loading and saving
//                      are measured apart)
//     keystroke_ms     median time per key typed at the end of a long line
//     save_s           the save
// A step that would run longer than a minute is cut short: the figures then say so
// (a value of -1 for what was not reached).
#include "benchwindow.h"
#include "documents/ui/zunDocPage.h"
#include "editor/ui/zunEditPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Minified-looking text: words, punctuation and some non-ASCII, no line breaks.
QByteArray longLine(qsizetype bytes)
{
    static const char* words[] = {"var ", "a=", "function(", "){", "return ", "x+1;", "}",
                                  "\"値\",", "null,", "[1,2,3],", "{\"key\":\"value\"},"};
    QByteArray out;
    out.reserve(bytes + 32);
    for (size_t i = 0; out.size() < bytes; ++i)
        out += words[i % std::size(words)];
    out.truncate(bytes);
    return out;
}

int makeCorpus(const QString& dir)
{
    const QByteArray line = longLine(1000 * 1000);
    QByteArray many;
    many.reserve(101 * 1000 * 1000);
    for (int i = 0; i < 100; ++i)
        many += line + '\n';
    if (!writeFile(dir + "/lines_100x1mb.txt", many))
        return 1;
    return writeFile(dir + "/one_line_50mb.txt", longLine(50 * 1000 * 1000) + '\n') ? 0 : 1;
}

// The longest gap between the ticks of a 10 ms timer while it runs: how long the event
// loop was kept from running.
class StallMeter : public QObject {
public:
    StallMeter()
    {
        m_clock.start();
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_last = m_clock.elapsed();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    // A step run from here blocks the loop for as long as it takes.
    void blocked(qint64 ms) { m_max = std::max(m_max, ms); }
    qint64 max() const { return m_max; }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_max = std::max(m_max, now - m_last - 10);
        m_last = now;
    }
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_max = 0;
};

// Runs the event loop until nothing is left to do, painting included.
void settle(TZunEdit* edit)
{
    QCoreApplication::processEvents();
    edit->viewport()->repaint();
    QCoreApplication::processEvents();
}

// A key as the user types it: the window then paints what the key changed, nothing more.
void typeKey(TZunEdit* edit, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key(c.toUpper().unicode()), Qt::NoModifier,
                      QString(c));
    QApplication::sendEvent(edit, &release);
    QCoreApplication::processEvents();
}

int run(const QString& file)
{
    constexpr qint64 kCutMs = 60000;
    ZunBench::BenchWindow window;
    TForm1Zunfor* form = window.form.get();
    QCoreApplication::processEvents();

    QElapsedTimer t;
    t.start();
    if (!form->procOpenFile(file))
        return 1;
    form->procRefresh();
    TZunEdit* edit = form->currentPage()->focusedEdit();
    edit->setFocus();
    settle(edit);
    const double openToIdle = t.nsecsElapsed() / 1e9;
    std::fprintf(stderr, "opened and painted in %.2f s\n", openToIdle);

    StallMeter stalls;
    stalls.start();
    const auto step = [&](const char* what, auto&& body) {
        QElapsedTimer s;
        s.start();
        body();
        QCoreApplication::processEvents();
        stalls.blocked(s.elapsed());
        std::fprintf(stderr, "%s: %lld ms\n", what, static_cast<long long>(s.elapsed()));
        return s.elapsed();
    };
    bool cut = false;
    const int lines = edit->lines();
    if (step("scroll to the middle", [&] {
            edit->setFirstVisibleLine(lines / 2);
            edit->viewport()->repaint();
        }) > kCutMs)
        cut = true;
    // The middle line of text (a final line break leaves an empty last line); when long
    // lines are shown in rows, the last row of the file's line that row belongs to.
    int line = (lines - 1) / 2;
    while (line + 1 < lines && edit->isSoftBreakLine(line))
        ++line;
    if (!cut && step("caret to the end of a line", [&] {
            const long end = edit->SendScintilla(Sci::SCI_GETLINEENDPOSITION, long(line));
            edit->SendScintilla(Sci::SCI_GOTOPOS, end);
            edit->viewport()->repaint();
        }) > kCutMs)
        cut = true;

    std::vector<double> keys;
    const QString typed = QStringLiteral("abcdefghijklmnopqrst");
    QElapsedTimer typing;
    typing.start();
    for (const QChar c : typed) {
        if (cut || typing.elapsed() > kCutMs)
            break;
        QElapsedTimer k;
        k.start();
        typeKey(edit, c);
        QCoreApplication::processEvents();
        keys.push_back(k.nsecsElapsed() / 1e6);
        stalls.blocked(k.elapsed());
    }
    stalls.stop();
    std::sort(keys.begin(), keys.end());
    const double keystroke = keys.empty() ? -1 : keys[keys.size() / 2];
    std::fprintf(stderr, "%zu of %lld keys typed\n", keys.size(),
                 static_cast<long long>(typed.size()));

    t.restart();
    form->menuFileSaveClick();
    const double save = t.nsecsElapsed() / 1e9;

    std::printf("open_to_idle_s %.2f\n", openToIdle);
    std::printf("max_stall_ms %lld\n", static_cast<long long>(stalls.max()));
    std::printf("keystroke_ms %.2f\n", keystroke);
    std::printf("save_s %.2f\n", save);
    std::printf("cut %d\n", cut || keys.size() < size_t(typed.size()) ? 1 : 0);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    ZunBench::prepareOffscreenRun();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("corpus"))
        return makeCorpus(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("run"))
        return run(args[2]);
    std::fprintf(stderr, "usage: bench_longlines corpus DIR | run FILE\n");
    return 2;
}
