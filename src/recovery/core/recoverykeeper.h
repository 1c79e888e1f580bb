#pragma once
// Recovery files of unsaved documents: which documents have changes that no file holds
// yet, keeping a journal of their edits over a base (the document's file as it was
// loaded, or a copy of the text taken on the caller's thread) and handing it to the
// writer thread in groups, removing a document's file when it is saved or gone, and the
// question at start about the files a crash left behind, with the restore that follows.
// What is written grows with the edits: a copy of the whole text is taken only for a
// document that does not match its file, and when the journal outgrows a share of it.
// The host tells the keeper of changes, saves and documents that went; everything it
// does with editors and pages goes through RecoveryHost.
#include "documents/core/document.h"
#include "recovery/core/recoveryfile.h"
#include "recovery/core/recoveryhost.h"
#include "recovery/core/recoverystore.h"
#include "recovery/core/recoverywriter.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>

namespace Zun {

class Document;

class RecoveryKeeper : public QObject {
public:
    // A document's changes reach its recovery file at most this long after the first of
    // them; the writer needs the rest of the two seconds a kill may cost.
    static constexpr int kSnapshotDelayMs = 1000;
    // Edits that go to a journal are also written once typing pauses this long: an append
    // costs little, and the program is quiet again soon after the last key.
    static constexpr int kPauseWriteMs = 150;
    // A journal is compacted into a fresh copy of the text when it outgrows this share of
    // the text (1/kCompactShare), or kCompactFloor bytes for a small one...
    static constexpr qint64 kCompactShare = 4;
    static constexpr qint64 kCompactFloor = 256 * 1024;
    // ...and a document up to kSmallDocument bytes whose journal has edits is compacted
    // once it has been left alone this long.
    static constexpr qint64 kSmallDocument = 1024 * 1024;
    static constexpr int kIdleCompactMs = 5000;

    // The host must outlive the keeper.
    RecoveryKeeper(RecoveryHost& host, const QString& root, QObject* parent = nullptr);
    ~RecoveryKeeper() override;

    // Makes this session's folder. When it cannot, the user is warned that nothing is
    // kept, and the keeper stays idle.
    bool open();
    bool isOpen() const { return m_open; }
    QString sessionFolder() const { return m_store.sessionFolder(); }
    // The recovery file of the document (whether it exists yet or not); empty for a
    // document that is gone.
    QString fileOf(const std::weak_ptr<Document>& doc);

    // ---- what the host reports ----
    // The document's text changes as `edit` says, with positions in the editor's text as
    // it was before; `wasSaved`: the document was saved before the change.
    void noteEdit(const std::weak_ptr<Document>& doc, const JournalEdit& edit, bool wasSaved);
    // The document's text changed.
    void noteChange(const std::weak_ptr<Document>& doc);
    // The document may have been saved: its file goes when it is.
    void noteSaved(const std::weak_ptr<Document>& doc);
    // Documents may have ended (their last editor went): their files go.
    void noteDocumentsGone();

    // Offers what instances that no longer run left behind: restore, keep, discard.
    void offerOrphans();
    // Takes the text of every changed document now (the timer's work); returns the
    // nanoseconds spent on the caller's thread.
    qint64 snapshotNow();
    // Until the writer has done everything asked of it.
    void waitWritten() { m_writer.waitIdle(); }
    // An orderly end: what is queued is done, then the session folder goes.
    void end();

private:
    // What the document's recovery file stands on.
    enum class Base {
        None, // nothing yet: a copy of the text is due
        File, // the file as loaded; the header is written with the first group of edits
        Text, // a copy of the text
    };
    struct Tracked {
        quint64 id = 0;
        // Expires with the last editor of the document; the key (its address) may be
        // taken by a new document after that.
        std::weak_ptr<Document> handle;
        bool dirty = false;   // changed since its text was last taken
        bool written = false; // a write of its file was asked for
        Base base = Base::None;
        LoadedFile baseFile;
        bool headerDue = false;  // Base::File: its header is not written yet
        QByteArray pending;      // edits not handed to the writer yet
        qint64 journalBytes = 0; // edits handed to the writer since the base
        // As the last whole write described the document; a change calls for a new one.
        QString writtenEncoding;
        QString writtenLineEnding;
        bool writtenBreaks = false;
        QByteArray buffer; // reused for the next copy once the writer lets go
        // A buffer whose pages a worker touched in advance: the first copy of a large
        // document then costs the caller's thread no page faults.
        QFuture<QByteArray> prepared;
    };
    // The document behind `handle` while the keeper keeps anything; null otherwise.
    std::shared_ptr<Document> kept(const std::weak_ptr<Document>& handle) const;
    Tracked* track(const std::weak_ptr<Document>& handle);
    Tracked& track(const std::shared_ptr<Document>& doc);
    // False when no editor gave the text.
    bool snapshot(Tracked& t, const Document& doc, qsizetype length);
    bool writeJournal(Tracked& t, const Document& doc, qsizetype length);
    RecoveryHeader headerOf(Tracked& t, const Document& doc);
    // Writes what changed: every document, or (`journalsOnly`) those whose changes go to
    // a journal. Returns the time it took.
    qint64 writeChanges(bool journalsOnly);
    void compactIdle();
    void forget(const Document* doc);
    void reportWriteErrors();
    // The writer could not write a recovery file (`problem` says why), or can again (empty).
    void protectionChanged(const QString& problem);
    bool restore(const RecoveryEntry& entry);

    RecoveryHost& m_host;
    RecoveryStore m_store;
    RecoveryWriter m_writer;
    bool m_open = false;
    bool m_ended = false;
    quint64 m_nextId = 1;
    QHash<const Document*, Tracked> m_docs;
    QTimer m_timer;
    QTimer m_pauseTimer;
    QTimer m_idleTimer;
};

// The text a recovery file stands for, without display breaks: its base (for a file
// base, the file decoded as a load reads it, with the same display rows) with the
// journal replayed. False when the base file is gone or no longer holds what it held
// (`problem` says so); `cut` tells that edits at the end were left out as damaged.
bool recoveredText(const RecoveryRead& read, QByteArray& text, bool& cut, QString& problem);
// The same for the recovery file at path, whole: a null array when it gives no text or
// its journal was cut.
QByteArray recoveredTextOf(const QString& path);

} // namespace Zun
