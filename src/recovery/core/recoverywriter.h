#pragma once
// Writes recovery files on a thread of its own, so that a snapshot of a large document
// costs the window only the copy of its text. Writes, appends and removals of one path are
// done in the order they were asked for; a write or append that has not started yet is
// replaced by a newer write of the same path, and dropped by a removal. An append never
// follows a failed write or append of its path: it is dropped, and the path needs a whole
// write (needsWholeWrite) before its journal can grow again.
#include "recovery/core/recoveryfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace Zun {

class RecoveryWriter {
public:
    // Told on the writer's thread when writes start failing (a full disk, a folder gone:
    // `problem` is the failed write's message), and when a write succeeds again after that
    // and no failed one is left (`problem` empty). Called once per change, without the
    // writer's lock held.
    using ProtectionListener = std::function<void(const QString& problem)>;
    // How a recovery file is written; tests give one that fails as a full disk does.
    using FileWrite =
        std::function<WriteResult(const QString& path, const RecoveryHeader&, QByteArrayView)>;
    // A failed write is tried again after this, then at doubling intervals up to
    // kLongestRetry, until it succeeds or a newer write or a removal of its path replaces it.
    using FileAppend = std::function<WriteResult(const QString& path, QByteArrayView)>;
    static constexpr std::chrono::milliseconds kFirstRetry{1000};
    static constexpr std::chrono::milliseconds kLongestRetry{30000};

    explicit RecoveryWriter(ProtectionListener listener = {}, FileWrite write = writeRecoveryFile,
                            std::chrono::milliseconds firstRetry = kFirstRetry,
                            FileAppend append = appendRecoveryFile);
    // Finishes what was asked for (failed writes are not tried again), then ends the thread.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // `text` is shared with the caller, not copied: the caller must not change it in place
    // while the write holds it (QByteArray detaches on a change, so that holds as long as
    // the caller only writes to it when it is not shared).
    void write(const QString& path, const RecoveryHeader& header, const QByteArray& text);
    // Bytes added at the end of the file (edits of its journal); shared as `text` is.
    void append(const QString& path, const QByteArray& bytes);
    void remove(const QString& path);
    // An append of the path failed or was dropped since its last write was asked for.
    bool needsWholeWrite(const QString& path) const;
    // Blocks until everything asked for so far was tried once (failed writes that wait for
    // their next try do not count).
    void waitIdle();
    bool idle() const;
    // Why recovery files cannot be written now; empty while they can.
    QString protectionProblem() const;
    // Messages of the removals that failed since the last call (failed writes are told
    // through the listener).
    QStringList takeErrors();

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace Zun
