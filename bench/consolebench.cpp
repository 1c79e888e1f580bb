// A flood of command output into a console page, in the real window, offscreen.
//   bench_console   `seq 1 1500000` (10.9 MB) typed on the prompt of a new document:
//                   BENCH console_output_10mb (s, from Enter to the last number in the
//                   document), console_max_paint_gap_ms (longest time the editor went
//                   unpainted meanwhile), console_max_stall_ms (longest time the event loop
//                   did not come round)
#include "benchwindow.h"
#include "console/ui/zunCommandWindow.h"
#include "editor/ui/zunEditPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Paint events of a widget: the longest gap between two, from a start on.
class PaintWatch : public QObject {
public:
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 maxGap = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && last >= 0) {
            const qint64 now = clock.elapsed();
            maxGap = std::max(maxGap, now - last);
            last = now;
        }
        return false;
    }
    void start()
    {
        clock.start();
        last = 0;
    }
};

// Runs the event loop until `done` holds; false after `timeoutMs`.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    ZunBench::prepareOffscreenRun();
    QApplication app(argc, argv);
    ZunBench::BenchWindow window;
    TForm1Zunfor* form = window.form.get();
    TZunEdit* edit = form->procNewFile();
    if (!edit)
        return 1;
    form->procRefresh();
    edit->setFocus();
    QTemporaryDir dir;
    edit->procStartConsole(dir.path());
    TZunCommandWindow* console = TZunCommandWindow::of(edit);
    if (!edit->ConsoleMode ||
        !waitFor([console] { return !console->LineSnapshot.isEmpty(); }, 10000)) {
        std::fprintf(stderr, "the console did not start\n");
        return 1;
    }

    const QByteArray command = "seq 1 1500000";
    edit->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(command.size()),
                        command.constData());
    PaintWatch paints;
    edit->viewport()->installEventFilter(&paints);
    QElapsedTimer loop;
    qint64 lastTick = 0, maxStall = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = loop.elapsed();
        maxStall = std::max(maxStall, now - lastTick);
        lastTick = now;
    });

    QElapsedTimer t;
    t.start();
    loop.start();
    paints.start();
    ticker.start();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(edit, &enter);
    // Done when the last number is in and the next prompt follows it.
    const bool done = waitFor(
        [edit] {
            const int lines = edit->lines();
            return lines > 2 && edit->text(lines - 2).startsWith(QLatin1String("1500000"));
        },
        180000);
    const double seconds = t.nsecsElapsed() / 1e9;
    ticker.stop();
    if (!done) {
        std::fprintf(stderr, "the output did not arrive within three minutes\n");
        return 1;
    }
    std::fprintf(stderr, "%d lines, %lld bytes\n", edit->lines(),
                 static_cast<long long>(edit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
    std::printf("BENCH console_output_10mb %.2f s\n", seconds);
    std::printf("BENCH console_max_paint_gap_ms %lld ms\n", static_cast<long long>(paints.maxGap));
    std::printf("BENCH console_max_stall_ms %lld ms\n", static_cast<long long>(maxStall));
    TZunCommandWindow::of(edit)->procStop();
    return 0;
}
