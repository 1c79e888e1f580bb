#include "hex/core/bytestore.h"

#include "platform/systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zun {

namespace Internal {

// The file a store was opened on. The descriptor stays open as long as a piece or an
// undo step may read it, so a save that renames a new file over the path does not
// take the old bytes away from the pieces that still describe them.
class ByteSource {
public:
    ~ByteSource()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    QString open(const QString& path)
    {
        m_path = path;
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return systemErrorText(errno);
        struct stat st {};
        const bool statted = ::fstat(m_fd, &st) == 0;
        if (!statted || !S_ISREG(st.st_mode)) {
            const int err = !statted ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
            ::close(m_fd);
            m_fd = -1;
            return err ? systemErrorText(err) : QStringLiteral("通常のファイルではありません");
        }
        m_size = st.st_size;
        m_mtime = st.st_mtim;
        return {};
    }

    qint64 size() const { return m_size; }
    const QString& path() const { return m_path; }
    int fd() const { return m_fd; }
    bool changed() const { return m_changed; }
    void markChanged() { m_changed = true; }
    // Looks at the file again (size and time) before answering.
    bool changedNow() const
    {
        checkStamp();
        return m_changed;
    }

    // Reads exactly `length` bytes; what the file no longer holds reads as zero and
    // marks the source changed. Small reads (what a view shows) go through a cache of
    // blocks, so that what the user has seen stays when the file changes underneath.
    void read(qint64 pos, qint64 length, char* out) const
    {
        checkStamp();
        if (length <= 4 * BlockSize) {
            while (length > 0) {
                const qint64 block = pos / BlockSize;
                const QByteArray& bytes = cachedBlock(block);
                const qint64 offset = pos - block * BlockSize;
                const qint64 n = std::min(length, BlockSize - offset);
                const qint64 have = std::clamp<qint64>(bytes.size() - offset, 0, n);
                std::memcpy(out, bytes.constData() + offset, size_t(have));
                if (have < n) {
                    m_changed = true;
                    std::memset(out + have, 0, size_t(n - have));
                }
                out += n;
                pos += n;
                length -= n;
            }
            return;
        }
        readDirect(pos, length, out);
    }

private:
    static constexpr qint64 BlockSize = 64 * 1024;
    static constexpr qsizetype CachedBlocks = 256;

    const QByteArray& cachedBlock(qint64 block) const
    {
        auto it = m_blocks.find(block);
        if (it != m_blocks.end())
            return *it;
        if (m_blocks.size() >= CachedBlocks) {
            m_blocks.remove(m_order.front());
            m_order.pop_front();
        }
        const qint64 start = block * BlockSize;
        QByteArray bytes(qsizetype(std::clamp<qint64>(m_size - start, 0, BlockSize)),
                         Qt::Uninitialized);
        const qint64 got = readAvailable(start, bytes.size(), bytes.data());
        bytes.truncate(qsizetype(got)); // what the file holds now, never zeros made up
        m_order.push_back(block);
        return *m_blocks.insert(block, bytes);
    }

    qint64 readAvailable(qint64 pos, qint64 length, char* out) const
    {
        qint64 done = 0;
        while (done < length) {
            const ssize_t n = ::pread(m_fd, out + done, size_t(length - done), off_t(pos + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        return done;
    }

    void readDirect(qint64 pos, qint64 length, char* out) const
    {
        const qint64 done = readAvailable(pos, length, out);
        if (done < length) {
            m_changed = true;
            std::memset(out + done, 0, size_t(length - done));
        }
    }

    void checkStamp() const
    {
        if (m_changed)
            return;
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || st.st_size != m_size ||
            st.st_mtim.tv_sec != m_mtime.tv_sec || st.st_mtim.tv_nsec != m_mtime.tv_nsec)
            m_changed = true;
    }

    int m_fd = -1;
    QString m_path;
    qint64 m_size = 0;
    timespec m_mtime{};
    mutable bool m_changed = false;
    mutable QHash<qint64, QByteArray> m_blocks;
    mutable std::deque<qint64> m_order; // oldest first
};

} // namespace Internal

namespace {

constexpr qint64 ChunkSize = qint64(4) << 20;

// Start of the last occurrence of `needle` in [data, data + length), or -1.
qint64 lastMatch(const char* data, qint64 length, const QByteArray& needle)
{
    const qint64 n = needle.size();
    qint64 limit = length - n + 1; // candidates start below this
    const unsigned char first = static_cast<unsigned char>(needle.front());
    while (limit > 0) {
        const void* hit = ::memrchr(data, first, size_t(limit));
        if (!hit)
            return -1;
        const qint64 at = static_cast<const char*>(hit) - data;
        if (std::memcmp(data + at, needle.constData(), size_t(n)) == 0)
            return at;
        limit = at;
    }
    return -1;
}

} // namespace

ByteStore::ByteStore() = default;
ByteStore::~ByteStore() = default;

QString ByteStore::openFile(const QString& path)
{
    auto source = std::make_shared<Internal::ByteSource>();
    const QString error = source->open(path);
    m_added.clear();
    m_pieces.clear();
    m_file.reset();
    clearUndo();
    if (!error.isEmpty()) {
        rebuildStarts();
        return error;
    }
    m_file = std::move(source);
    if (m_file->size() > 0)
        m_pieces.append({false, 0, m_file->size()});
    rebuildStarts();
    return {};
}

void ByteStore::setBytes(const QByteArray& bytes)
{
    m_file.reset();
    m_added = bytes;
    m_pieces.clear();
    if (!bytes.isEmpty())
        m_pieces.append({true, 0, bytes.size()});
    clearUndo();
    rebuildStarts();
}

void ByteStore::clearUndo()
{
    m_undo.clear();
    m_undoIndex = 0;
    m_savedIndex = 0;
}

void ByteStore::rebuildStarts()
{
    m_starts.resize(m_pieces.size());
    qint64 at = 0;
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        m_starts[i] = at;
        at += m_pieces[i].length;
    }
    m_size = at;
}

qsizetype ByteStore::pieceAt(qint64 pos) const
{
    const auto it = std::upper_bound(m_starts.cbegin(), m_starts.cend(), pos);
    return qsizetype(it - m_starts.cbegin()) - 1;
}

void ByteStore::readInto(qint64 pos, qint64 length, char* out) const
{
    if (length <= 0)
        return;
    Q_ASSERT(pos >= 0 && pos + length <= m_size);
    for (qsizetype i = pieceAt(pos); length > 0; ++i) {
        const Piece& p = m_pieces[i];
        const qint64 offset = pos - m_starts[i];
        const qint64 n = std::min(length, p.length - offset);
        if (p.added)
            std::memcpy(out, m_added.constData() + p.start + offset, size_t(n));
        else
            m_file->read(p.start + offset, n, out);
        out += n;
        pos += n;
        length -= n;
    }
}

QByteArray ByteStore::read(qint64 pos, qint64 length) const
{
    pos = std::clamp<qint64>(pos, 0, m_size);
    length = std::clamp<qint64>(length, 0, m_size - pos);
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    readInto(pos, length, out.data());
    return out;
}

void ByteStore::applyPieces(qsizetype first, qsizetype count, const QList<Piece>& with)
{
    if (first == 0 && count == m_pieces.size()) {
        m_pieces = with;
    } else {
        m_pieces.remove(first, count);
        m_pieces.insert(first, with.size(), Piece{});
        std::copy(with.cbegin(), with.cend(), m_pieces.begin() + first);
    }
    rebuildStarts();
}

void ByteStore::pushStep(Step step)
{
    m_undo.resize(m_undoIndex);
    if (m_savedIndex > m_undoIndex)
        m_savedIndex = -1; // the saved state can no longer be reached by undo or redo
    m_undo.append(std::move(step));
    ++m_undoIndex;
}

void ByteStore::replace(qint64 pos, qint64 removed, const QByteArray& bytes)
{
    pos = std::clamp<qint64>(pos, 0, m_size);
    removed = std::clamp<qint64>(removed, 0, m_size - pos);
    if (removed == 0 && bytes.isEmpty())
        return;

    const qsizetype count = m_pieces.size();
    qsizetype first = pos == m_size ? count : pieceAt(pos);
    qsizetype last; // one past the last piece touched
    if (removed > 0)
        last = pieceAt(pos + removed - 1) + 1;
    else
        last = first < count ? first + 1 : first;

    QList<Piece> with;
    const Piece inserted{true, m_added.size(), bytes.size()};
    if (first < count && pos > m_starts[first]) {
        with.append({m_pieces[first].added, m_pieces[first].start, pos - m_starts[first]});
    } else if (!bytes.isEmpty() && first > 0) {
        // Typing in insert mode appends to the previous insertion: one growing piece
        // instead of one per keystroke.
        const Piece& before = m_pieces[first - 1];
        if (before.added && before.start + before.length == inserted.start) {
            --first;
            with.append(before);
        }
    }
    if (!bytes.isEmpty()) {
        m_added.append(bytes);
        if (!with.isEmpty() && with.back().added &&
            with.back().start + with.back().length == inserted.start)
            with.back().length += inserted.length;
        else
            with.append(inserted);
    }
    if (last > 0 && last > first) {
        const qsizetype i = last - 1;
        const Piece& p = m_pieces[i];
        const qint64 offset = pos + removed - m_starts[i];
        if (offset >= 0 && offset < p.length)
            with.append({p.added, p.start + offset, p.length - offset});
    }

    Step step;
    step.first = first;
    step.before = m_pieces.mid(first, last - first);
    step.after = with;
    step.change = {pos, bytes.size(), removed};
    applyPieces(first, last - first, with);
    pushStep(std::move(step));
}

void ByteStore::overwrite(qint64 pos, const QByteArray& bytes)
{
    pos = std::clamp<qint64>(pos, 0, m_size);
    replace(pos, std::min<qint64>(bytes.size(), m_size - pos), bytes);
}

ByteStore::Change ByteStore::undo()
{
    if (!canUndo())
        return {};
    const Step& step = m_undo[--m_undoIndex];
    applyPieces(step.first, step.after.size(), step.before);
    return {step.change.pos, step.change.removed, step.change.length};
}

ByteStore::Change ByteStore::redo()
{
    if (!canRedo())
        return {};
    const Step& step = m_undo[m_undoIndex++];
    applyPieces(step.first, step.before.size(), step.after);
    return step.change;
}

template <typename F>
bool ByteStore::forEachChunk(qint64 from, qint64 to, qint64 overlap, F&& f) const
{
    // f(chunk position, data, length) returns false to stop; the chunks overlap by
    // `overlap` bytes so that a match across a boundary lies whole in one of them.
    if (from >= to)
        return true;
    QByteArray buffer(qsizetype(std::min(to - from, ChunkSize + overlap)), Qt::Uninitialized);
    for (qint64 pos = from;;) {
        const qint64 n = std::min<qint64>(to - pos, buffer.size());
        readInto(pos, n, buffer.data());
        if (!f(pos, buffer.constData(), n))
            return false;
        if (pos + n >= to)
            return true;
        pos += n - overlap;
    }
}

qint64 ByteStore::find(const QByteArray& needle, qint64 from, Direction direction) const
{
    const qint64 n = needle.size();
    if (n == 0 || n > m_size)
        return -1;
    if (direction == Direction::Forward) {
        from = std::max<qint64>(from, 0);
        qint64 found = -1;
        forEachChunk(from, m_size, n - 1, [&](qint64 at, const char* data, qint64 length) {
            const void* hit = ::memmem(data, size_t(length), needle.constData(), size_t(n));
            if (!hit)
                return true;
            found = at + (static_cast<const char*>(hit) - data);
            return false;
        });
        return found;
    }

    // Backward: matches that start before `from`, walked in chunks from the end.
    qint64 end = std::min<qint64>(m_size, std::max<qint64>(from, 0) + n - 1);
    const qint64 span = std::max(ChunkSize, 2 * n);
    QByteArray buffer;
    while (end >= n) {
        const qint64 begin = std::max<qint64>(0, end - span);
        buffer.resize(qsizetype(end - begin));
        readInto(begin, end - begin, buffer.data());
        const qint64 at = lastMatch(buffer.constData(), buffer.size(), needle);
        if (at >= 0)
            return begin + at;
        if (begin == 0)
            break;
        end = begin + n - 1;
    }
    return -1;
}

qint64 ByteStore::replaceAll(const QByteArray& needle, const QByteArray& replacement, qint64 from)
{
    const qint64 n = needle.size();
    if (n == 0)
        return 0;
    QList<qint64> hits;
    qint64 next = std::max<qint64>(from, 0);
    forEachChunk(next, m_size, n - 1, [&](qint64 at, const char* data, qint64 length) {
        qint64 i = std::max<qint64>(next - at, 0);
        while (i + n <= length) {
            const void* hit = ::memmem(data + i, size_t(length - i), needle.constData(), size_t(n));
            if (!hit)
                break;
            const qint64 offset = static_cast<const char*>(hit) - data;
            hits.append(at + offset);
            i = offset + n;
        }
        next = std::max(next, at + i);
        return true;
    });
    if (hits.isEmpty())
        return 0;

    // Build the whole new piece list in one pass: the replacement is stored once and
    // every hit refers to it.
    const Piece inserted{true, m_added.size(), replacement.size()};
    m_added.append(replacement);
    QList<Piece> pieces;
    pieces.reserve(m_pieces.size() + 2 * hits.size());
    auto copyRange = [&](qint64 begin, qint64 end) {
        if (begin >= end)
            return;
        for (qsizetype i = pieceAt(begin); begin < end; ++i) {
            const Piece& p = m_pieces[i];
            const qint64 offset = begin - m_starts[i];
            const qint64 take = std::min(end - begin, p.length - offset);
            pieces.append({p.added, p.start + offset, take});
            begin += take;
        }
    };
    qint64 copied = 0;
    for (const qint64 hit : std::as_const(hits)) {
        copyRange(copied, hit);
        if (inserted.length > 0)
            pieces.append(inserted);
        copied = hit + n;
    }
    copyRange(copied, m_size);

    Step step;
    step.first = 0;
    step.before = m_pieces;
    step.after = pieces;
    step.change = {hits.front(), replacement.size(), n};
    applyPieces(0, m_pieces.size(), pieces);
    pushStep(std::move(step));
    return hits.size();
}

bool ByteStore::sourceChanged() const
{
    return m_file && m_file->changed();
}

QString ByteStore::sourceChangedMessage() const
{
    return QStringLiteral("ファイルが他のプログラムによって変更されました。読み込んでいない部分は失"
                          "われたため保存できません: %1")
        .arg(m_file ? QDir::toNativeSeparators(m_file->path()) : QString());
}

WriteResult ByteStore::save(const QString& path)
{
    if (m_file && m_file->changedNow())
        return {false, sourceChangedMessage()};
    const WriteResult result =
        writeFileAtomically(path, [this](const ByteSink& sink, const FileRangeSink& copy) {
            for (const Piece& p : std::as_const(m_pieces)) {
                if (p.added) {
                    if (!sink(m_added.constData() + p.start, p.length))
                        return QString();
                    continue;
                }
                // File pieces go from file to file without passing through this process.
                const qint64 copied = copy(m_file->fd(), p.start, p.length);
                if (copied < 0)
                    return QString();
                if (copied < p.length)
                    m_file->markChanged();
                if (m_file->changedNow())
                    return sourceChangedMessage();
            }
            return QString();
        });
    if (result.ok)
        m_savedIndex = m_undoIndex;
    return result;
}

} // namespace Zun
