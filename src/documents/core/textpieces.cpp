#include "documents/core/textpieces.h"

#include "documents/core/softbreaks.h"
#include "documents/core/textcodec_p.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Zun {

using Internal::Break;

TextPieces::TextPieces(int fd, qint64 size, const struct timespec& stamp, bool wantsRows,
                       Reading reading)
    : m_fd(fd), m_size(size), m_stamp(stamp), m_wantsRows(wantsRows), m_reading(reading)
{
}

TextPieces::~TextPieces()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_reader.joinable())
        m_reader.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray TextPieces::next()
{
    std::unique_lock lock(m_mutex);
    if (!m_reader.joinable() && !m_readerDone)
        m_reader = std::thread([this] { readAhead(); });
    m_changed.wait(lock, [&] { return !m_ready.empty() || m_readerDone; });
    if (m_ready.empty()) {
        lock.unlock();
        if (m_reader.joinable())
            m_reader.join();
        return QByteArray();
    }
    Piece piece = std::move(m_ready.front());
    m_ready.pop_front();
    lock.unlock();
    m_changed.notify_all();
    m_pieceLong = piece.longLine;
    return std::move(piece.bytes);
}

void TextPieces::readAhead()
{
    for (;;) {
        Piece piece = readPiece();
        std::unique_lock lock(m_mutex);
        if (!piece.bytes.isEmpty())
            m_changed.wait(lock, [&] { return m_ready.size() < ReadAhead || m_stop; });
        if (piece.bytes.isEmpty() || m_stop) {
            m_readerDone = true;
            lock.unlock();
            m_changed.notify_all();
            return;
        }
        m_ready.push_back(std::move(piece));
        lock.unlock();
        m_changed.notify_all();
    }
}

TextPieces::Piece TextPieces::fail()
{
    m_failed = true;
    m_carry.clear();
    return Piece();
}

QString TextPieces::lineEnding() const
{
    return Internal::lineEndingName(Break(m_firstBreak));
}

bool TextPieces::plainAsRead(QByteArrayView piece, bool* longLine)
{
    if (!m_started) {
        m_started = true;
        // What the encoding guess looks at before it asks whether the text is UTF-8: a
        // mark, a directive on the first line, NULs of UTF-16 without a mark.
        static constexpr QByteArrayView Directive("{%encoding");
        if (piece.startsWith("\xEF\xBB\xBF") ||
            piece.first(qMin(piece.size(), Directive.size()))
                    .compare(Directive, Qt::CaseInsensitive) == 0 ||
            std::memchr(piece.data(), 0, size_t(piece.size())))
            return false;
    }
    // An escape may start ISO-2022-JP.
    if (std::memchr(piece.data(), 0x1B, size_t(piece.size())))
        return false;
    // A piece never ends between CR and LF, so each piece's breaks stand on their own.
    const Internal::LineBreaks breaks = Internal::scanLineBreaks(piece.data(), piece.size());
    // Rows and a CR of the file's own that no LF follows cannot live in one text (a text
    // of CRs alone is shown with LFs then): whichever comes second sends the text the
    // careful way. Only a CR break or a mix of breaks can hide a lone CR.
    *longLine = hasLongLine(piece);
    m_sawLongLine = m_sawLongLine || *longLine;
    if (!m_sawLoneCr && (breaks.first == Break::CR || breaks.mixed))
        m_sawLoneCr = !canHoldSoftBreaks(piece);
    if (m_sawLongLine && m_sawLoneCr)
        return false;
    if (breaks.first != Break::Keep) {
        if (Break(m_firstBreak) == Break::Keep)
            m_firstBreak = int(breaks.first);
        else if (breaks.first != Break(m_firstBreak))
            m_mixed = true;
    }
    m_mixed = m_mixed || breaks.mixed;
    m_hasher.add(piece);
    return true;
}

TextPieces::Piece TextPieces::readPiece()
{
    if (m_failed || (m_offset >= m_size && m_carry.isEmpty()))
        return Piece();
    QByteArray piece = std::move(m_carry);
    m_carry = QByteArray();
    const qsizetype held = piece.size();
    const qint64 want = qMin<qint64>(PieceBytes, m_size - m_offset);
    piece.resize(held + want);
    qint64 got = 0;
    while (got < want) {
        const ssize_t n =
            ::pread(m_fd, piece.data() + held + got, size_t(want - got), m_offset + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(); // shorter than the load saw, or unreadable now
        got += n;
    }
    m_offset += want;
    if (m_offset >= m_size) {
        // The last piece: the file must be as the load saw it, and no longer.
        struct stat st {};
        char extra;
        if (::fstat(m_fd, &st) != 0 || st.st_size != m_size ||
            st.st_mtim.tv_sec != m_stamp.tv_sec || st.st_mtim.tv_nsec != m_stamp.tv_nsec ||
            ::pread(m_fd, &extra, 1, m_size) != 0)
            return fail();
    } else {
        qsizetype cut = piece.lastIndexOf('\n') + 1;
        for (qsizetype i = piece.size(); cut == 0 && i-- > 0;)
            if (static_cast<unsigned char>(piece[i]) < 0x80 && piece[i] != '\r')
                cut = i + 1;
        if (cut == 0)
            return fail(); // a piece without an ASCII byte: not the text the load checked
        m_carry = piece.sliced(cut);
        piece.truncate(cut);
    }
    if (!Internal::isValidUtf8(piece.constData(), piece.size()))
        return fail();
    bool longLine = false;
    if (m_reading == Reading::AsRead && !plainAsRead(piece, &longLine))
        return fail();
    return Piece{std::move(piece), longLine};
}

} // namespace Zun
