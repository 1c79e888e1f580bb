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
    static constexpr qint64 BlockSize = 64 * 1024;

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
        m_opened = st;
        return {};
    }

    qint64 size() const { return m_opened.st_size; }
    const QString& path() const { return m_path; }
    int fd() const { return m_fd; }
    const struct stat& opened() const { return m_opened; }
    // The lowest offset a read wanted and the file no longer had; -1 when none did.
    qint64 shortFrom() const { return m_shortFrom; }
    void markShort(qint64 offset) const
    {
        m_shortFrom = m_shortFrom < 0 ? offset : std::min(m_shortFrom, offset);
    }
    const QHash<qint64, QByteArray>& cachedBlocks() const { return m_blocks; }

    // Reads exactly `length` bytes; what the file no longer holds reads as zero and is
    // remembered (shortFrom). Small reads (what a view shows) go through a cache of
    // blocks, so that what the user has seen stays when the file changes underneath, and
    // so that a later check can tell whether the file still holds what was shown.
    void read(qint64 pos, qint64 length, char* out) const
    {
        if (length <= 4 * BlockSize) {
            while (length > 0) {
                const qint64 block = pos / BlockSize;
                const QByteArray& bytes = cachedBlock(block);
                const qint64 offset = pos - block * BlockSize;
                const qint64 n = std::min(length, BlockSize - offset);
                const qint64 have = std::clamp<qint64>(bytes.size() - offset, 0, n);
                std::memcpy(out, bytes.constData() + offset, size_t(have));
                if (have < n) {
                    markShort(pos + have);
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

private:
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
        QByteArray bytes(qsizetype(std::clamp<qint64>(size() - start, 0, BlockSize)),
                         Qt::Uninitialized);
        const qint64 got = readAvailable(start, bytes.size(), bytes.data());
        bytes.truncate(qsizetype(got)); // what the file holds now, never zeros made up
        m_order.push_back(block);
        return *m_blocks.insert(block, bytes);
    }

    void readDirect(qint64 pos, qint64 length, char* out) const
    {
        const qint64 done = readAvailable(pos, length, out);
        if (done < length) {
            markShort(pos + done);
            std::memset(out + done, 0, size_t(length - done));
        }
    }

    int m_fd = -1;
    QString m_path;
    struct stat m_opened {};
    mutable qint64 m_shortFrom = -1;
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
    m_known = {};
    clearUndo();
    if (!error.isEmpty()) {
        rebuildStarts();
        return error;
    }
    m_file = std::move(source);
    if (m_file->size() > 0)
        m_pieces.append({false, 0, m_file->size()});
    rebuildStarts();
    recordKnown(path);
    return {};
}

void ByteStore::setBytes(const QByteArray& bytes)
{
    m_file.reset();
    m_known = {};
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

namespace {

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool sameContentStamp(const struct stat& a, const struct stat& b)
{
    // The change time moves with every write, also when the writer sets the
    // modification time back.
    return a.st_size == b.st_size && nanoseconds(a.st_mtim) == nanoseconds(b.st_mtim) &&
           nanoseconds(a.st_ctim) == nanoseconds(b.st_ctim);
}

QString addressText(qint64 address)
{
    return QStringLiteral("0x") + QString::number(address, 16).toUpper().rightJustified(8, u'0');
}

// A run of the data that comes from the opened file: file offsets [start, end), shown
// from data address `address` on.
struct Needed {
    qint64 start;
    qint64 end;
    qint64 address;
};

void keepLowest(qint64& lowest, qint64 address)
{
    lowest = lowest < 0 ? address : std::min(lowest, address);
}

// The lowest data address whose byte lies at or after file offset `from`; -1 when none.
qint64 firstNeededFrom(const QList<Needed>& needed, qint64 from)
{
    qint64 lowest = -1;
    for (const Needed& r : needed)
        if (r.end > from)
            keepLowest(lowest, r.address + std::max<qint64>(0, from - r.start));
    return lowest;
}

// Reads again what the view cached and returns the lowest data address whose byte the
// file now holds otherwise; -1 when none. `differs`: some cached byte changed, needed or
// not. `needed` is sorted by start.
qint64 firstOverwritten(const Internal::ByteSource& file, const QList<Needed>& needed,
                        bool& differs)
{
    constexpr qint64 Block = Internal::ByteSource::BlockSize;
    const QHash<qint64, QByteArray>& cache = file.cachedBlocks();
    qint64 lowest = -1;
    QByteArray now;
    for (auto it = cache.cbegin(); it != cache.cend(); ++it) {
        const QByteArray& then = it.value();
        const qint64 b0 = it.key() * Block;
        const qint64 b1 = b0 + then.size();
        now.resize(then.size());
        now.truncate(qsizetype(file.readAvailable(b0, then.size(), now.data())));
        if (now == then)
            continue;
        differs = true;
        auto r = std::upper_bound(needed.cbegin(), needed.cend(), b0,
                                  [](qint64 pos, const Needed& n) { return pos < n.start; });
        if (r != needed.cbegin())
            --r;
        for (; r != needed.cend() && r->start < b1; ++r) {
            for (qint64 p = std::max(r->start, b0), e = std::min(r->end, b1); p < e; ++p) {
                const qsizetype i = qsizetype(p - b0);
                if (i >= now.size() || now[i] != then[i]) {
                    keepLowest(lowest, r->address + (p - r->start));
                    break;
                }
            }
        }
    }
    return lowest;
}

// The lowest data address whose byte was never read into the cache; -1 when the view
// read all that is needed.
qint64 firstUnread(const Internal::ByteSource& file, const QList<Needed>& needed)
{
    constexpr qint64 Block = Internal::ByteSource::BlockSize;
    const QHash<qint64, QByteArray>& cache = file.cachedBlocks();
    qint64 lowest = -1;
    for (const Needed& r : needed) {
        // Stops at the first gap: the cache holds few blocks, so the walk is short.
        for (qint64 p = r.start; p < r.end; p = (p / Block + 1) * Block) {
            const qint64 block = p / Block;
            const auto c = cache.constFind(block);
            const qint64 covered = block * Block + (c == cache.cend() ? 0 : c->size());
            if (covered < std::min(r.end, (block + 1) * Block)) {
                keepLowest(lowest, r.address + (std::max(p, covered) - r.start));
                break;
            }
        }
    }
    return lowest;
}

} // namespace

void ByteStore::recordKnown(const QString& path)
{
    m_known = {};
    m_known.path = path;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    m_known.exists = true;
    m_known.device = st.st_dev;
    m_known.inode = st.st_ino;
    m_known.size = st.st_size;
    m_known.mtimeNs = nanoseconds(st.st_mtim);
}

ByteStore::SourceCheck ByteStore::checkSource() const
{
    SourceCheck check;
    struct stat source {};
    const bool sourceStatted = m_file && ::fstat(m_file->fd(), &source) == 0;
    bool cachedDiffers = false;
    if (sourceStatted) {
        check.sizeNow = source.st_size;
        if (!sameContentStamp(source, m_file->opened()) || m_file->shortFrom() >= 0) {
            // File pieces never overlap (no edit copies one), so sorted by start they are
            // sorted by end too.
            QList<Needed> needed;
            for (qsizetype i = 0; i < m_pieces.size(); ++i)
                if (!m_pieces[i].added)
                    needed.append(
                        {m_pieces[i].start, m_pieces[i].start + m_pieces[i].length, m_starts[i]});
            std::sort(needed.begin(), needed.end(),
                      [](const Needed& a, const Needed& b) { return a.start < b.start; });

            qint64 cut = source.st_size;
            if (m_file->shortFrom() >= 0)
                cut = std::min(cut, m_file->shortFrom());
            check.address = firstNeededFrom(needed, cut);
            if (check.address >= 0) {
                check.change = SourceChange::Truncated;
                check.sizeNow = cut;
                return check;
            }
            check.address = firstOverwritten(*m_file, needed, cachedDiffers);
            if (check.address >= 0) {
                check.change = SourceChange::Overwritten;
                return check;
            }
            // Rewritten to another size: needed bytes never read may be new ones, and
            // nothing tells them from the old. Only an unchanged size lets them count as
            // kept.
            if (source.st_size != m_file->size()) {
                check.address = firstUnread(*m_file, needed);
                if (check.address >= 0) {
                    check.change = SourceChange::Resized;
                    return check;
                }
                cachedDiffers = true;
            }
        }
    }

    if (m_known.path.isEmpty() || !m_known.exists)
        return check;
    struct stat named {};
    if (::stat(QFile::encodeName(m_known.path).constData(), &named) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            check.change = SourceChange::Deleted;
        return check;
    }
    if (quint64(named.st_dev) != m_known.device || quint64(named.st_ino) != m_known.inode) {
        check.change = SourceChange::Replaced;
        return check;
    }
    // After a save the name holds the file written, not the one the pieces read: then
    // only its stamp tells what happened.
    const bool namedIsSource =
        sourceStatted && named.st_dev == source.st_dev && named.st_ino == source.st_ino;
    const bool stampKept =
        named.st_size == m_known.size && nanoseconds(named.st_mtim) == m_known.mtimeNs;
    if (stampKept && !(namedIsSource && cachedDiffers))
        return check;
    const bool differs = namedIsSource ? cachedDiffers : named.st_size != m_known.size;
    check.change = differs ? SourceChange::Rewritten : SourceChange::Touched;
    return check;
}

bool ByteStore::readCameShort() const
{
    return m_file && m_file->shortFrom() >= 0;
}

QString ByteStore::sourceLostMessage(const SourceCheck& check) const
{
    const QString name = QDir::toNativeSeparators(m_file ? m_file->path() : m_known.path);
    switch (check.change) {
    case SourceChange::Truncated:
        return QStringLiteral("%1\nは他のプログラムによって %2 バイトに切り詰められました。\n"
                              "編集中のデータが使う元の内容 (アドレス %3 以降) はもう読めないため、"
                              "保存できません。")
            .arg(name)
            .arg(check.sizeNow)
            .arg(addressText(check.address));
    case SourceChange::Overwritten:
        return QStringLiteral("%1\nは他のプログラムによって書き換えられました。\n"
                              "編集中のデータが使う元の内容 (アドレス %2 から) が変わったため、"
                              "保存できません。")
            .arg(name, addressText(check.address));
    case SourceChange::Resized:
        return QStringLiteral("%1\nは他のプログラムによって書き換えられ、大きさが変わりました "
                              "(%2 バイト → %3 バイト)。\n"
                              "編集中のデータが使う元の内容 (アドレス %4 以降) はまだ読み込んで"
                              "いなかったため、元のままか確かめられず、保存できません。")
            .arg(name)
            .arg(m_file ? m_file->size() : 0)
            .arg(check.sizeNow)
            .arg(addressText(check.address));
    default:
        return QString();
    }
}

WriteResult ByteStore::save(const QString& path)
{
    const SourceCheck check = checkSource();
    if (!check.whole())
        return {false, sourceLostMessage(check)};
    struct stat checked {};
    if (m_file && ::fstat(m_file->fd(), &checked) != 0)
        checked = m_file->opened();
    const WriteResult result =
        writeFileAtomically(path, [&](const ByteSink& sink, const FileRangeSink& copy) {
            for (qsizetype i = 0; i < m_pieces.size(); ++i) {
                const Piece& p = m_pieces[i];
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
                    m_file->markShort(p.start + copied);
                struct stat now {};
                if (copied < p.length || ::fstat(m_file->fd(), &now) != 0 ||
                    !sameContentStamp(now, checked)) {
                    const SourceCheck after = checkSource();
                    if (!after.whole())
                        return sourceLostMessage(after);
                    // Changed while it was being copied: what was copied may be half old,
                    // half new.
                    return QStringLiteral("保存中に %1 が他のプログラムによって変更されました。"
                                          "もう一度保存して下さい。")
                        .arg(QDir::toNativeSeparators(m_file->path()));
                }
            }
            return QString();
        });
    if (result.ok) {
        m_savedIndex = m_undoIndex;
        recordKnown(path);
    }
    return result;
}

} // namespace Zun
