#pragma once
// Writes recovery files on a thread of its own, so that a snapshot of a large document
// costs the window only the copy of its text. Writes and removals of one path are done in
// the order they were asked for; a write that has not started yet is replaced by a newer
// one of the same path, and dropped by a removal.
#include "recovery/core/recoveryfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace Zun {

class RecoveryWriter {
public:
    RecoveryWriter();
    // Finishes what was asked for, then ends the thread.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // `text` is shared with the caller, not copied: the caller must not change it in place
    // while the write holds it (QByteArray detaches on a change, so that holds as long as
    // the caller only writes to it when it is not shared).
    void write(const QString& path, const RecoveryHeader& header, const QByteArray& text);
    void remove(const QString& path);
    // Blocks until everything asked for so far is done.
    void waitIdle();
    bool idle() const;
    // Messages of the writes and removals that failed since the last call.
    QStringList takeErrors();

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace Zun
