#pragma once
// The window side of recovery files: which documents have changes that no file holds yet,
// taking their text on the window's thread (a copy, nothing more) and handing it to the
// writer thread, removing a document's file when it is saved or its page closes, and the
// question at start about the files a crash left behind.
#include "recovery/core/recoverystore.h"
#include "recovery/core/recoverywriter.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QFuture>
#include <QPointer>
#include <QTimer>

#include <memory>

class TForm1Zunfor;
class TZunEdit;

namespace Zun {

class Document;

class RecoveryKeeper : public QObject {
public:
    // A document's changes reach its recovery file at most this long after the first of
    // them; the writer needs the rest of the two seconds a kill may cost.
    static constexpr int kSnapshotDelayMs = 1000;

    RecoveryKeeper(TForm1Zunfor* form, const QString& root);
    ~RecoveryKeeper() override;

    bool isOpen() const { return m_open; }
    QString sessionFolder() const { return m_store.sessionFolder(); }
    // The recovery file of the editor's document (whether it exists yet or not).
    QString fileOf(TZunEdit* edit);

    void watch(TZunEdit* edit);
    // Offers what instances that no longer run left behind: restore, keep, discard.
    void offerOrphans();
    // Takes the text of every changed document now (the timer's work); returns the
    // nanoseconds spent on the window's thread.
    qint64 snapshotNow();
    // Until the writer has done everything asked of it.
    void waitWritten() { m_writer.waitIdle(); }
    // An orderly end: what is queued is done, then the session folder goes.
    void end();

private:
    struct Tracked {
        quint64 id = 0;
        // Expires with the last editor of the document; the key (its address) may be
        // taken by a new document after that.
        std::weak_ptr<Document> handle;
        QPointer<TZunEdit> last; // the editor that changed it last
        bool dirty = false;      // changed since its text was last taken
        bool written = false;    // a write of its file was asked for
        QByteArray buffer;       // reused for the next copy once the writer lets go
        // A buffer whose pages a worker touched in advance: the first copy of a large
        // document then costs the window no page faults.
        QFuture<QByteArray> prepared;
    };
    Tracked& track(TZunEdit* edit);
    void noteChange(TZunEdit* edit);
    void noteSaved(QPointer<TZunEdit> edit);
    void editorGone();
    TZunEdit* liveEditorOf(const Document* doc) const;
    void snapshot(Tracked& t, TZunEdit* edit);
    void forget(const Document* doc);
    QString captionOf(TZunEdit* edit) const;
    void reportWriteErrors();
    // The writer could not write a recovery file (`problem` says why), or can again (empty).
    void protectionChanged(const QString& problem);
    bool restore(const RecoveryEntry& entry);

    TForm1Zunfor* m_form;
    RecoveryStore m_store;
    RecoveryWriter m_writer;
    bool m_open = false;
    bool m_ended = false;
    quint64 m_nextId = 1;
    QHash<const Document*, Tracked> m_docs;
    QTimer m_timer;
};

} // namespace Zun
