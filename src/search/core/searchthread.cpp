/*
 * Runs each set of parameters in turn on the worker thread, passing on its line batches and line
 * changes as signals and summing the outcomes into one for runFinished. `lines` counts the lines
 * sent so far, so each run's line indexes are shifted past those of the runs before it.
 */
#include "search/core/searchthread.h"

TZunSearchThread::TZunSearchThread(QList<Zun::InFilesParams> runs, QObject* parent)
    : QThread(parent), m_runs(std::move(runs))
{
    // Registered so the outcome can travel through a queued signal to the window's thread.
    qRegisterMetaType<Zun::InFilesOutcome>();
    // Deep folders and long lines never come near the default stack's end.
    setStackSize(4 * 1024 * 1024);
}

TZunSearchThread::~TZunSearchThread()
{
    // Stops the runs and waits for the thread, so it never runs on with members already destroyed.
    requestStop();
    wait();
}

void TZunSearchThread::run()
{
    Zun::InFilesOutcome total;
    int lines = 0;
    for (const Zun::InFilesParams& params : std::as_const(m_runs)) {
        // A stopped run still says so and sums up; the runs after it do not start.
        if (m_stop.load() && &params != &m_runs.first())
            break;
        const int before = lines;
        Zun::InFilesRun run(params,
                            {[this, &lines](const QStringList& batch, int count) {
                                 lines += count;
                                 emit linesReady(batch, count);
                             },
                             [this, before](int index, const QString& text) {
                                 emit lineChanged(before + index, text);
                             }},
                            m_stop);
        const Zun::InFilesOutcome o = run.run();
        // The first result comes from the earliest run that has one; the last comes from the
        // latest.
        if (total.firstResultLine < 0 && o.firstResultLine >= 0)
            total.firstResultLine = before + o.firstResultLine;
        if (o.lastResultLine >= 0)
            total.lastResultLine = before + o.lastResultLine;
        total.totalHits += o.totalHits;
        total.changedFiles << o.changedFiles;
        total.listedAny = total.listedAny || o.listedAny;
    }
    emit runFinished(total);
}
