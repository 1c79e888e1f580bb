#pragma once
// The old contents of the files the last replace in files rewrote, kept so that the run
// can be taken back. One store per user: a new run clears what the previous one kept.
//
// Layout of the folder (0700, every file 0600, each written atomically):
//   manifest      the store's header, written when a run starts
//   NNNNNN.old    the bytes a file held before the run rewrote it
//   NNNNNN.entry  the file's path, the name of its .old file, and the size and SHA-256
//                 of the content the run wrote
// An entry is written only after its .old file is complete, and the user's file is
// rewritten only after its entry is complete; so a .old without an entry is a leftover
// of a run that never touched that file, and is ignored.
#include "documents/core/atomicwrite.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace Zun {

// "<state>/ZunforoEE/replace-undo" beside the recovery folder `recoveryRoot`; empty
// when there is no recovery folder.
QString replaceUndoFolderFor(const QString& recoveryRoot);

class ReplaceUndoStore {
public:
    using Writer = std::function<WriteResult(const QString& path, const QByteArray& bytes)>;

    explicit ReplaceUndoStore(const QString& folder);
    ReplaceUndoStore(const ReplaceUndoStore&) = delete;
    ReplaceUndoStore& operator=(const ReplaceUndoStore&) = delete;

    const QString& folder() const { return m_folder; }

    // Removes whatever the previous run kept and starts an empty store. Returns an empty
    // text, or why the store could not be made (then every keep() fails, so no file is
    // rewritten without its old bytes kept).
    QString begin();

    struct Kept {
        int id = -1;
        QString message; // on failure: for the result pane
        bool ok() const { return id >= 0; }
    };
    // Keeps `oldBytes` of `path` before the run writes `newBytes` there. Safe to call
    // from several workers at once.
    Kept keep(const QString& path, const QByteArray& oldBytes, const QByteArray& newBytes);
    // The write that `id` was kept for did not happen: nothing to put back.
    void forget(int id);

    // Files that can be put back; 0 when nothing is kept (or the store is damaged).
    int count() const;

    struct PutBack {
        QStringList restored;     // put back exactly as they were
        QStringList changedSince; // changed or removed after the run: left alone
        QStringList failed;       // could not be written: "path (reason)"
        QString error;            // the store itself is damaged: nothing was written
    };
    // Puts back every file whose content is still what the run wrote, newest first (a
    // file rewritten twice ends with its oldest content). Files put back and files left
    // alone are dropped from the store; those that failed stay for another try.
    PutBack putBack();

    // Removes everything kept.
    void discard();

    // Tests: the writer for the store's own files (defaults to the atomic writer).
    void setWriterForTest(Writer writer) { m_writer = std::move(writer); }

private:
    WriteResult writePrivate(const QString& path, const QByteArray& bytes) const;
    QString entryPath(int id) const;

    QString m_folder;
    Writer m_writer;
    std::atomic_int m_nextId{0};
    QMutex m_beginLock; // begin() and discard() against each other
};

// The result pane's line after a replace run: how many files can be put back.
QString replaceUndoSummaryLine(int files);
// The question before putting back `files` files.
QString replaceUndoQuestion(int files);
// The result pane's lines after putting back: each file put back or left, and a sum.
QStringList replaceUndoReportLines(const ReplaceUndoStore::PutBack& back);

// What putting back the last replace run needs of the main window.
class ReplaceUndoHost {
public:
    virtual ~ReplaceUndoHost() = default;
    // True when the user answers Yes.
    virtual bool askYesNo(const QString& question) = 0;
    // The result pane, shown, holds `lines` only; none of them is a result.
    virtual void showInResultPane(const QStringList& lines) = 0;
    // Open pages of these files offer to reload them.
    virtual void offerReload(const QStringList& files) = 0;
    // The Search menu follows what the store now holds.
    virtual void searchStateChanged() = 0;
};

// The command that takes back the last replace run: asks once, puts back what can be put
// back and says what it did. Nothing happens when nothing is kept.
void putBackLastReplace(ReplaceUndoStore& store, ReplaceUndoHost& host);

} // namespace Zun
