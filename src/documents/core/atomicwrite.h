#pragma once
// The one way user files and settings files are written.

#include <QByteArray>
#include <QString>

#include <functional>

namespace Zun {

struct WriteResult {
    bool ok = false;
    QString message; // on failure: what failed, the path and the system's reason
};

// Writes `bytes` to a temporary file in the target's folder, flushes it to disk and
// renames it over `path`, so that a crash or a full disk leaves either the old file or
// the new one, never a truncated one. An existing target keeps its permission bits
// (and owner and group where the process may set them); a symbolic link stays a link
// and its target file is replaced. An existing target that this process may not
// write is refused, as a plain write would be. Never throws; on failure the old file
// is untouched and no temporary file is left behind. On Linux the temporary has no name
// until it is complete, so that even a killed writer leaves nothing; where it is named
// from the start, a later save of the same file removes what a killed writer left.
WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes);

// Takes the next run of the new content; false when writing it failed (the producer
// should stop: the result already says why).
using ByteSink = std::function<bool(const char* data, qint64 size)>;
// Appends `size` bytes at `offset` of the open file `fd`, copied inside the kernel where
// the system can (no trip through memory). Returns the number of bytes copied: fewer
// than `size` when the source ended early, -1 when the write failed (the producer
// should stop: the result already says why).
using FileRangeSink = std::function<qint64(int fd, qint64 offset, qint64 size)>;
// Hands the whole new content to the sinks in order, and returns an empty text, or a
// message saying why the content could not be produced (then nothing is replaced).
using ByteProducer = std::function<QString(const ByteSink& sink, const FileRangeSink& copy)>;

// The same write for content too large to hold in memory at once: the producer streams
// it into the temporary file.
WriteResult writeFileAtomically(const QString& path, const ByteProducer& produce);

} // namespace Zun
