// Recovery snapshots of a 100 MB document in a real (offscreen) main window.
//   bench_recovery     prints "BENCH ..." lines for run.sh:
//     recovery_snapshot_100mb_ui_ms        median window-thread time of one snapshot (the
//                                          text copied for the writer thread)
//     recovery_snapshot_100mb_first_ui_ms  the first one, which also gets its buffer
//     recovery_write_100mb_ms              median time until the writer has the file on disk
//     recovery_typing_100mb_median_ms      median time per key typed at the document's end
//                                          for five seconds, snapshots running meanwhile
//     recovery_typing_100mb_max_ms         the slowest of those keys
#include "app/ui/zunMainFormRecovery.h"
#include "benchwindow.h"
#include "documents/ui/zunDocPage.h"
#include "editor/ui/zunEditPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

QByteArray sourceText(qsizetype bytes)
{
    const QByteArray line = "    if (value != nullptr) { total += value->size(); } // 合計に足す\n";
    QByteArray out;
    out.reserve(bytes + line.size());
    while (out.size() < bytes)
        out += line;
    out.truncate(bytes);
    return out;
}

void typeKey(TZunEdit* edit, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key(c.toUpper().unicode()), Qt::NoModifier,
                      QString(c));
    QApplication::sendEvent(edit, &release);
    QCoreApplication::processEvents();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    ZunBench::prepareOffscreenRun();
    QApplication app(argc, argv);
    ZunBench::BenchWindow window(true);
    TForm1Zunfor* form = window.form.get();
    Zun::RecoveryKeeper* keeper = form->recoveryKeeper();
    if (!keeper || !keeper->isOpen())
        return 1;
    {
        QFile f(window.path("big.txt"));
        if (!f.open(QIODevice::WriteOnly) || f.write(sourceText(100 * 1000 * 1000)) < 0)
            return 1;
    }
    if (!form->procOpenFile(window.path("big.txt")))
        return 1;
    form->procRefresh();
    TZunEdit* edit = form->currentPage()->focusedEdit();
    edit->setFocus();
    edit->SendScintilla(Sci::SCI_DOCUMENTEND);
    QCoreApplication::processEvents();

    // Snapshots one after another, each after a key, each written before the next.
    std::vector<double> ui, written;
    double first = -1;
    for (int i = 0; i < 8; ++i) {
        typeKey(edit, QLatin1Char('a' + i));
        QElapsedTimer t;
        t.start();
        const double ms = keeper->snapshotNow() / 1e6;
        keeper->waitWritten();
        written.push_back(t.nsecsElapsed() / 1e6);
        if (first < 0)
            first = ms;
        else
            ui.push_back(ms);
    }

    // Typing at the end while the keeper's own timer takes snapshots and the writer
    // writes them: a key every 20 ms for five seconds.
    std::vector<double> keys;
    QElapsedTimer typing;
    typing.start();
    for (int i = 0; typing.elapsed() < 5000; ++i) {
        QElapsedTimer k;
        k.start();
        typeKey(edit, QLatin1Char('a' + i % 26));
        keys.push_back(k.nsecsElapsed() / 1e6);
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 20)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    keeper->waitWritten();

    std::printf("BENCH recovery_snapshot_100mb_ui_ms %.2f ms\n", median(ui));
    std::printf("BENCH recovery_snapshot_100mb_first_ui_ms %.2f ms\n", first);
    std::printf("BENCH recovery_write_100mb_ms %.0f ms\n", median(written));
    std::printf("BENCH recovery_typing_100mb_median_ms %.3f ms\n", median(keys));
    std::printf("BENCH recovery_typing_100mb_max_ms %.2f ms\n",
                keys.empty() ? -1 : *std::max_element(keys.begin(), keys.end()));
    return 0;
}
