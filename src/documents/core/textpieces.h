#pragma once

#include "documents/core/filehash.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <sys/types.h>

namespace Zun {

// The text of a file that a load found to be its own bytes (UTF-8 without a mark, read
// without loss), read again piece by piece so that whoever copies it elsewhere never
// holds the whole file beside its copy. Each piece ends after a line break, or after an
// ASCII byte other than CR when a piece has none, so no character and no CR LF is cut in
// two. A piece that is not UTF-8, or a file that is not the size and time stamp the load
// saw, ends the reading with failed(): the file changed in between, and the caller loads
// it again whole.
//
// Read as it comes (AsRead), the file has not been looked at before: the pieces are its
// first and only reading. They then also end with failed() at the first sign that the
// text is not plain UTF-8 the editor shows as it comes (a mark, an encoding directive,
// NULs at the start, an escape byte, a lone CR in a text with a line long enough for
// rows); the caller then loads it the careful way. Rows are asked for piece by piece
// (pieceWantsRows): a piece without long lines is the same with or without them. What
// the load would have learned beforehand (its line breaks, its digest) is known once the
// last piece was read.
class TextPieces {
public:
    enum class Reading { Checked, AsRead };

    // Takes the descriptor; size and stamp (st_mtim) are what the load read. wantsRows:
    // the text as a whole has lines the editor shows in rows (softbreaks.h).
    TextPieces(int fd, qint64 size, const struct timespec& stamp, bool wantsRows = false,
               Reading reading = Reading::Checked);
    ~TextPieces();
    TextPieces(const TextPieces&) = delete;
    TextPieces& operator=(const TextPieces&) = delete;

    qint64 size() const { return m_size; }
    bool wantsRows() const { return m_wantsRows; }
    // The piece next() gave last has lines the editor shows in rows.
    bool pieceWantsRows() const { return m_wantsRows || m_pieceLong; }
    Reading reading() const { return m_reading; }
    // The next piece; empty at the end and after a failure. The first call starts a
    // reader thread that reads and checks the pieces after it while the caller copies
    // this one: the file must not be looked at before the caller wants it.
    QByteArray next();
    bool failed() const { return m_failed; }

    // Read as it comes, once every piece was read without failure: the document's line
    // ending ("CR", "LF", "CRLF", "NONE"), whether other breaks are mixed in, and the
    // digest of the file's bytes (fastHash).
    bool finished() const
    {
        return !m_failed && m_offset >= m_size && m_carry.isEmpty() && m_ready.empty();
    }
    QString lineEnding() const;
    bool mixedLineEndings() const { return m_mixed; }
    quint64 hash() const { return m_hasher.digest(); }

    // Small enough that the reader's checks find a piece in the cache and that the
    // pieces held at once (the caller's, those read ahead, the one being read) add
    // little to a load; large enough that each is a cheap call for the editor.
    static constexpr qsizetype PieceBytes = 1 << 20;
    static constexpr int ReadAhead = 2;

private:
    struct Piece {
        QByteArray bytes;
        bool longLine = false;
    };
    Piece readPiece();
    void readAhead();
    Piece fail();
    bool plainAsRead(QByteArrayView piece, bool* longLine);

    int m_fd;
    qint64 m_size;
    struct timespec m_stamp;
    qint64 m_offset = 0;
    QByteArray m_carry; // the tail of the last read, after its cut
    std::atomic<bool> m_failed = false;
    bool m_wantsRows;
    Reading m_reading;
    // Read as it comes: the breaks and the digest so far.
    int m_firstBreak = 0; // Internal::Break
    bool m_mixed = false;
    bool m_started = false;
    bool m_sawLongLine = false;
    bool m_sawLoneCr = false;
    bool m_pieceLong = false; // the caller's, as of the last next()
    FastHasher m_hasher;
    // Everything above is the reader's while it runs; next() joins it at the end, so the
    // findings are the caller's to read once next() gave an empty piece.
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_ready; // guarded by m_mutex, as are the two below
    bool m_readerDone = false;
    bool m_stop = false;
};

} // namespace Zun
