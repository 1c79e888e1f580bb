#pragma once
// The bytes of a binary page: a piece table over the file, which is read only where it
// is shown, searched or saved. Opening costs nothing per byte and no edit copies the
// file. Reads go through pread on a descriptor held open, never a memory map: another
// program truncating the file makes a read come back short (noticed and reported), not
// a SIGBUS.

#include "documents/core/atomicwrite.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace Zun {

namespace Internal {
class ByteSource;
}

class ByteStore {
public:
    enum class Direction { Forward, Backward };

    // An edit as the caret should see it: `length` bytes at `pos` replaced `removed` bytes.
    struct Change {
        qint64 pos = -1; // -1: nothing was undone or redone
        qint64 length = 0;
        qint64 removed = 0;
    };

    ByteStore();
    ~ByteStore();
    ByteStore(const ByteStore&) = delete;
    ByteStore& operator=(const ByteStore&) = delete;

    // Opens the file for reading; on failure returns the reason and the store is empty.
    QString openFile(const QString& path);
    // Takes bytes that have no file behind them (the bytes of a text not yet saved).
    void setBytes(const QByteArray& bytes);

    qint64 size() const { return m_size; }
    // Up to `length` bytes from `pos`, fewer at the end of the data.
    QByteArray read(qint64 pos, qint64 length) const;
    // Copies [pos, pos + length) into `out`; the range must lie inside the data.
    void readInto(qint64 pos, qint64 length, char* out) const;

    // The one edit: the `removed` bytes at `pos` become `bytes`. One undo step.
    void replace(qint64 pos, qint64 removed, const QByteArray& bytes);
    void insert(qint64 pos, const QByteArray& bytes) { replace(pos, 0, bytes); }
    void remove(qint64 pos, qint64 length) { replace(pos, length, {}); }
    void overwrite(qint64 pos, const QByteArray& bytes);

    bool canUndo() const { return m_undoIndex > 0; }
    bool canRedo() const { return m_undoIndex < m_undo.size(); }
    Change undo();
    Change redo();
    bool isModified() const { return m_undoIndex != m_savedIndex; }
    void clearUndo();

    // Start of the first match at or after `from` (Forward) or of the last match that
    // starts before `from` (Backward); -1 when there is none. An empty needle never matches.
    qint64 find(const QByteArray& needle, qint64 from, Direction direction) const;
    // Replaces every match at or after `from`, left to right and without overlaps; the
    // search goes on after each inserted replacement, so it never matches inside one.
    // One undo step; returns the number of replacements.
    qint64 replaceAll(const QByteArray& needle, const QByteArray& replacement, qint64 from = 0);

    // What happened to the file behind the store since it was opened or last saved, and
    // whether the bytes the store still takes from the file it opened can be read as they
    // were. The store keeps that file's descriptor, so a name that now holds another file
    // (renamed over, or deleted) costs nothing; only a change inside the opened file can
    // take bytes away.
    enum class SourceChange {
        None,        // the file at the name is as opened or last saved
        Touched,     // same file and size, another time stamp; the bytes read still agree
        Rewritten,   // changed in place, but not where the store still reads from it
        Replaced,    // the name holds another file now; the one opened still reads
        Deleted,     // the name is gone; the file opened still reads
        Truncated,   // lost: the opened file is shorter than the store needs
        Overwritten, // lost: bytes the store needs read otherwise now
        Resized,     // lost: another size now, and bytes the store needs were never read,
                     // so nothing tells whether they are still the old ones
    };
    struct SourceCheck {
        SourceChange change = SourceChange::None;
        // Truncated, Overwritten, Resized: the first address of the data whose byte is
        // gone (or cannot be vouched for).
        qint64 address = -1;
        qint64 sizeNow = -1; // the size of the opened file now (Truncated: what it still reads)
        bool whole() const
        {
            return change != SourceChange::Truncated && change != SourceChange::Overwritten &&
                   change != SourceChange::Resized;
        }
    };
    // Compares the bytes read so far with what the file holds now, so it reads up to what
    // the view has cached (a few megabytes at most). Bytes never read cannot be compared:
    // while the file keeps its size they are taken as it holds them (a time stamp moves
    // far more often than content changes in place); after a size change they are not.
    SourceCheck checkSource() const;
    // Why the data cannot be saved (for a check that is not whole).
    QString sourceLostMessage(const SourceCheck& check) const;

    // Streams the data into `path` through the atomic write, whatever happened to the file
    // at the name, as long as the bytes the store needs can still be read (checkSource);
    // otherwise nothing is written and the message says why. On success the store counts
    // as saved and `path` is the name it watches; its pieces keep reading the descriptor
    // opened before, which still holds the old content even when the save replaced that
    // very file.
    WriteResult save(const QString& path);

    // True once a read came back short: the file lost bytes the view wanted to show,
    // and it showed zeros instead (checkSource says where, and that a save is refused).
    bool readCameShort() const;

private:
    struct Piece {
        bool added = false; // false: the file; true: m_added
        qint64 start = 0;
        qint64 length = 0;
    };
    struct Step {
        qsizetype first = 0;
        QList<Piece> before;
        QList<Piece> after;
        Change change;
    };

    qsizetype pieceAt(qint64 pos) const;
    void applyPieces(qsizetype first, qsizetype count, const QList<Piece>& with);
    void rebuildStarts();
    void pushStep(Step step);
    template <typename F> bool forEachChunk(qint64 from, qint64 to, qint64 overlap, F&& f) const;

    std::shared_ptr<Internal::ByteSource> m_file;
    QByteArray m_added; // append-only: undo steps keep referring to what they added
    QList<Piece> m_pieces;
    QList<qint64> m_starts; // m_starts[i]: offset of m_pieces[i]
    qint64 m_size = 0;
    QList<Step> m_undo;
    qsizetype m_undoIndex = 0;
    qsizetype m_savedIndex = 0;
    // The file at the name as it was opened or last written: an outside change is
    // anything that differs from this.
    struct KnownFile {
        QString path;
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 mtimeNs = 0;
    } m_known;
    void recordKnown(const QString& path);
};

} // namespace Zun
