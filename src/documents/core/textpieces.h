#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace Zun {

// The text of a file that a load found to be its own bytes (UTF-8 without a mark, read
// without loss), read again piece by piece so that whoever copies it elsewhere never
// holds the whole file beside its copy. Each piece ends after a line break, or after an
// ASCII byte other than CR when a piece has none, so no character and no CR LF is cut in
// two. A piece that is not UTF-8, or a file that is not the size and time stamp the load
// saw, ends the reading with failed(): the file changed in between, and the caller loads
// it again whole.
class TextPieces {
public:
    // Takes the descriptor; size and stamp (st_mtim) are what the load read. wantsRows:
    // the text as a whole has lines the editor shows in rows (softbreaks.h).
    TextPieces(int fd, qint64 size, const struct timespec& stamp, bool wantsRows = false);
    ~TextPieces();
    TextPieces(const TextPieces&) = delete;
    TextPieces& operator=(const TextPieces&) = delete;

    qint64 size() const { return m_size; }
    bool wantsRows() const { return m_wantsRows; }
    // The next piece; empty at the end and after a failure.
    QByteArray next();
    bool failed() const { return m_failed; }

    static constexpr qsizetype PieceBytes = 8 << 20;

private:
    QByteArray fail();

    int m_fd;
    qint64 m_size;
    struct timespec m_stamp;
    qint64 m_offset = 0;
    QByteArray m_carry; // the tail of the last read, after its cut
    bool m_failed = false;
    bool m_wantsRows;
};

} // namespace Zun
