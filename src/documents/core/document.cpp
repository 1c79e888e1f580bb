#include "documents/core/document.h"

#include "documents/core/filehash.h"
#include "documents/core/softbreaks.h"
#include "documents/core/textcodec_p.h"
#include "documents/core/textpieces.h"
#include "platform/fileattributes.h"
#include "platform/systemerror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zun {

namespace {

LoadOutcome failed(LoadError error, const QString& path, const QString& reason)
{
    LoadOutcome r;
    r.error = error;
    r.message = QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(path), reason);
    return r;
}

const QString kNotRegular =
    QStringLiteral("通常のファイルではありません (パイプ、ソケット、デバイス)。");

QString tooLargeReason(qint64 bytes)
{
    return QStringLiteral("ファイルが大きすぎるため、テキストとして開けません (%1 バイト)。")
        .arg(bytes);
}

} // namespace

QString notOpenableReason(const QString& path)
{
    // QFileInfo follows links and tells regular files from everything else without
    // opening anything: opening a pipe would block until a writer came.
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("ファイルは見つかりません。");
    if (info.isDir())
        return QStringLiteral("これはフォルダです。");
    if (!info.isFile())
        return kNotRegular;
    return QString();
}

LoadOutcome Document::load(const QString& path, const QString& locale, qint64 maxTextBytes,
                           TextDelivery delivery)
{
    return read(path, locale.isEmpty() ? processLocale() : locale, QString(), maxTextBytes,
                delivery);
}

LoadOutcome Document::loadAs(const QString& path, const QString& encoding, qint64 maxTextBytes)
{
    return read(path, QString(), encoding, maxTextBytes);
}

LoadOutcome Document::read(const QString& path, const QString& locale, const QString& encoding,
                           qint64 maxTextBytes, TextDelivery delivery)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (const QString why = notOpenableReason(absolute); !why.isEmpty())
        return failed(LoadError::NotRegular, absolute, why);
    // Non-blocking, so that a pipe put in the file's place since the check above cannot
    // hold the window; what was opened is checked again.
    const int fd =
        ::open(QFile::encodeName(absolute).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return failed(LoadError::Unreadable, absolute, systemErrorText(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(LoadError::NotRegular, absolute, kNotRegular);
    }
    if (st.st_size > maxTextBytes) {
        ::close(fd);
        return failed(LoadError::TooLarge, absolute, tooLargeReason(st.st_size));
    }
    if (delivery == TextDelivery::PiecesAsRead) {
        if (st.st_size > 0 && encoding.isEmpty()) {
            // Provisional until piecesRead(): a failed reading loads the file again.
            m_fileName = absolute;
            m_encodingName = encodingNameFor(u"utf8");
            m_lineEndingName = QString::fromLatin1(NoLineEndingName);
            m_readOnly = fileIsReadOnly(absolute) || fileIsHidden(absolute);
            m_readOnlyText = m_readOnly ? QString::fromUtf8(ReadOnlyStatusText) : QString();
            m_saved = true;
            m_lossy = LossyLoad{};
            recordStamp();
            m_loaded = LoadedFile{st.st_size, m_fileStamp, 0, m_encodingName};
            LoadOutcome r;
            r.pieces = std::make_shared<TextPieces>(fd, st.st_size, st.st_mtim, false,
                                                    TextPieces::Reading::AsRead);
            return r;
        }
        delivery = TextDelivery::Pieces;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(LoadError::Unreadable, absolute, f.errorString());
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return failed(LoadError::Unreadable, absolute, f.errorString());
    // Kept for reading the pieces again: the same open file, even if the name is replaced.
    const int again = delivery == TextDelivery::Pieces ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    f.close();
    const bool empty = bytes.isEmpty();
    // Taken here, while the bytes are in the cache: a recovery journal can then stand on
    // the file itself instead of a copy of its text.
    const quint64 hash = fastHash(bytes);
    const qint64 size = bytes.size();
    DecodeResult decoded = encoding.isEmpty() ? decodeFileBytes(std::move(bytes), locale)
                                              : decodeFileBytesAs(std::move(bytes), encoding);
    if (!decoded.ok) {
        if (again >= 0)
            ::close(again);
        return failed(LoadError::Encoding, absolute, decoded.message);
    }
    // UCS-2 text can grow by half when it becomes UTF-8.
    if (decoded.text.size() > maxTextBytes) {
        if (again >= 0)
            ::close(again);
        return failed(LoadError::TooLarge, absolute, tooLargeReason(decoded.text.size()));
    }
    std::shared_ptr<TextPieces> pieces;
    if (again >= 0) {
        // Only a text that is the file's bytes as they are. Whether long lines go into
        // rows is a question about the whole text (a lone CR anywhere forbids them). A
        // text whose breaks are all CRs is shown with LFs when it wants rows: it comes
        // whole, since the pieces are the file's bytes.
        const bool asBytes = decoded.encoding == QLatin1String("utf8") &&
                             decoded.invalidBytes == 0 && decoded.text.size() == st.st_size;
        const bool wantsRows = asBytes && wantsSoftBreaks(decoded.text);
        if (asBytes && (wantsRows || !shownInRowsChangesBreaks(decoded.text)))
            pieces = std::make_shared<TextPieces>(again, st.st_size, st.st_mtim, wantsRows);
        else
            ::close(again);
    }

    m_fileName = absolute;
    // An empty file tells nothing about its encoding: the document keeps its own, unless
    // the user named one.
    if (!empty || !encoding.isEmpty())
        m_encodingName = encodingNameFor(decoded.encoding);
    m_lineEndingName = decoded.lineEnding;
    m_readOnly = fileIsReadOnly(absolute) || fileIsHidden(absolute);
    m_readOnlyText = m_readOnly ? QString::fromUtf8(ReadOnlyStatusText) : QString();
    m_saved = true;
    m_lossy = LossyLoad{decoded.invalidBytes, decoded.firstInvalidLine, decoded.mixedLineEndings};
    recordStamp();
    m_loaded = LoadedFile{size, m_fileStamp, hash, m_encodingName};
    LoadOutcome r;
    if (pieces)
        r.pieces = std::move(pieces);
    else
        r.text = std::move(decoded.text);
    return r;
}

void Document::piecesRead(const TextPieces& pieces)
{
    if (pieces.reading() != TextPieces::Reading::AsRead || !pieces.finished())
        return;
    m_lineEndingName = pieces.lineEnding();
    m_lossy.mixedLineEndings = pieces.mixedLineEndings();
    m_loaded.hash = pieces.hash();
}

EncodeResult Document::encode(const QByteArray& utf8Text, const QString& lineEnding,
                              const QString& encoding, UnmappablePolicy policy) const
{
    return encodeText(utf8Text, lineEnding, encoding, policy);
}

WriteResult Document::write(const QString& path, const QByteArray& bytes)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    WriteResult w = writeFileAtomically(target, bytes);
    if (w.ok)
        markWritten(target);
    return w;
}

void Document::markWritten(const QString& path)
{
    m_fileName = QFileInfo(path).absoluteFilePath();
    m_saved = true;
    m_lossy = LossyLoad{};
    m_loaded = LoadedFile{};
    recordStamp();
}

void Document::noteWrittenText(QByteArrayView bytes, QByteArrayView text)
{
    // A restore decodes the file and cuts its long lines into rows the way a load does:
    // both must give back this text unchanged for the journal's positions to hold.
    if (canonicalEncoding(m_encodingName) != QLatin1String("utf8") || m_softBreakRows > 0 ||
        m_fileStamp < 0 || bytes != text || !Internal::isValidUtf8(bytes.data(), bytes.size()) ||
        wantsSoftBreaks(bytes))
        return;
    m_loaded = LoadedFile{bytes.size(), m_fileStamp, fastHash(bytes), m_encodingName};
}

void Document::openedAsBytes(const QString& path)
{
    m_fileName = QFileInfo(path).absoluteFilePath();
    m_readOnly = fileIsReadOnly(m_fileName) || fileIsHidden(m_fileName);
    m_readOnlyText = m_readOnly ? QString::fromUtf8(ReadOnlyStatusText) : QString();
    m_saved = true;
    m_lossy = LossyLoad{};
    m_loaded = LoadedFile{};
    recordStamp();
}

void Document::setEncoding(const QString& name)
{
    m_encodingName = encodingNameFor(name);
}

void Document::setLineEnding(const QString& name)
{
    m_lineEndingName = name.toUpper();
}

qint64 Document::stampOnDisk() const
{
    if (m_fileName.isEmpty())
        return -1;
    const QFileInfo fi(m_fileName);
    return fi.exists() ? fi.lastModified().toMSecsSinceEpoch() : -1;
}

bool Document::changedOnDisk() const
{
    if (m_fileName.isEmpty() || m_fileStamp < 0)
        return false;
    const qint64 now = stampOnDisk();
    return now >= 0 && now != m_fileStamp;
}

void Document::renameTo(const QString& path)
{
    m_fileName = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_fileStamp = -1;
    m_loaded = LoadedFile{};
}

void Document::adoptRecovered(const QString& fileName)
{
    // A document loaded from the same file keeps the stamp of that load: an outside
    // change after it is still noticed.
    if (fileName != m_fileName)
        renameTo(fileName);
    m_loaded = LoadedFile{};
    m_saved = false;
}

void Document::linkToProject(qint32 itemNo, const QString& bookmarkFile, const QString& projectName)
{
    m_projectItemNo = itemNo;
    m_projectBookmarkFile = bookmarkFile;
    if (!projectName.isEmpty())
        m_projectName = projectName;
}

} // namespace Zun
