#pragma once
// A find or replace run in files on its own thread. Lines reach the window through
// queued signals, in batches; the stop request is the only value the window and the
// worker share, and it is atomic.
#include "search/core/infilesrun.h"

#include <QList>
#include <QThread>

#include <atomic>

Q_DECLARE_METATYPE(Zun::InFilesOutcome)

class TZunSearchThread : public QThread {
    Q_OBJECT
public:
    // The runs go one after another (a project and a directory chosen together).
    explicit TZunSearchThread(QList<Zun::InFilesParams> runs, QObject* parent = nullptr);
    ~TZunSearchThread() override;

    void requestStop() { m_stop.store(true); }

signals:
    // `count` lines, each ending with '\n', in pieces of whole lines.
    void linesReady(const QStringList& pieces, int count);
    // Line `index` of the runs' lines, already sent, reads `text` from now on.
    void lineChanged(int index, const QString& text);
    // The runs together: result lines are counted from the first line of the first run.
    void runFinished(const Zun::InFilesOutcome& outcome);

protected:
    void run() override;

private:
    QList<Zun::InFilesParams> m_runs;
    std::atomic_bool m_stop{false};
};
