#pragma once
// Collects the completion words of one editor in the background: the source text is taken
// on the user-interface thread (the shown lines, the last line entered or pasted, or the
// keyword lists), split into words by a worker, and added to the list back on the
// user-interface thread. The worker never touches the editor, so closing the page while
// it runs is safe; `ThreadIdle` is off while a collection runs.
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class TZunEdit;

class TZunWordListThread : public QObject {
    Q_OBJECT
public:
    // The collector of `edit`, made on first use and owned by the editor; it starts with a
    // full collection.
    static TZunWordListThread* attach(TZunEdit* edit);
    // The first collection has reported its end (it starts at the first poll, not at once).
    bool firstCollectionDone() const { return !m_first; }

    // The source text of a collection: `full` takes what the editor shows, otherwise the
    // line entered last (keyword sources give their lists either way).
    static QString sourceText(TZunEdit* edit, bool full);

signals:
    // "単語取得中" and "単語取得終了" around the first collection, with dots that move
    // as it gets on.
    void statusText(const QString& text);

private:
    explicit TZunWordListThread(TZunEdit* edit);
    void poll();
    void collect(bool full);
    void finished();

    QPointer<TZunEdit> m_edit;
    QTimer m_timer;
    QFutureWatcher<QStringList> m_watcher;
    bool m_first = true; // the first collection reports its start and end
    int m_progressSteps = 0; // progress reports of the first collection so far
};
