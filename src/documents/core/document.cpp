#include "documents/core/document.h"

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

LoadOutcome Document::load(const QString& path, const QString& locale, qint64 maxTextBytes)
{
    return read(path, locale.isEmpty() ? processLocale() : locale, QString(), maxTextBytes);
}

LoadOutcome Document::loadAs(const QString& path, const QString& encoding, qint64 maxTextBytes)
{
    return read(path, QString(), encoding, maxTextBytes);
}

LoadOutcome Document::read(const QString& path, const QString& locale, const QString& encoding,
                           qint64 maxTextBytes)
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
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(LoadError::Unreadable, absolute, f.errorString());
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return failed(LoadError::Unreadable, absolute, f.errorString());
    f.close();
    const bool empty = bytes.isEmpty();
    DecodeResult decoded = encoding.isEmpty() ? decodeFileBytes(std::move(bytes), locale)
                                              : decodeFileBytesAs(std::move(bytes), encoding);
    if (!decoded.ok)
        return failed(LoadError::Encoding, absolute, decoded.message);
    // UCS-2 text can grow by half when it becomes UTF-8.
    if (decoded.text.size() > maxTextBytes)
        return failed(LoadError::TooLarge, absolute, tooLargeReason(decoded.text.size()));

    fileName = absolute;
    // An empty file tells nothing about its encoding: the document keeps its own, unless
    // the user named one.
    if (!empty || !encoding.isEmpty())
        encodingName = encodingNameFor(decoded.encoding);
    lineEndingName = decoded.lineEnding;
    readOnly = fileIsReadOnly(absolute) || fileIsHidden(absolute);
    readOnlyText = readOnly ? QString::fromUtf8(ReadOnlyStatusText) : QString();
    isSaved = true;
    lossy = LossyLoad{decoded.invalidBytes, decoded.firstInvalidLine, decoded.mixedLineEndings};
    recordStamp();
    LoadOutcome r;
    r.text = std::move(decoded.text);
    return r;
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
    if (!w.ok)
        return w;
    fileName = target;
    isSaved = true;
    lossy = LossyLoad{};
    recordStamp();
    return w;
}

void Document::setEncoding(const QString& name) { encodingName = encodingNameFor(name); }

void Document::setLineEnding(const QString& name) { lineEndingName = name.toUpper(); }

qint64 Document::stampOnDisk() const
{
    if (fileName.isEmpty())
        return -1;
    const QFileInfo fi(fileName);
    return fi.exists() ? fi.lastModified().toMSecsSinceEpoch() : -1;
}

bool Document::changedOnDisk() const
{
    if (fileName.isEmpty() || fileStamp < 0)
        return false;
    const qint64 now = stampOnDisk();
    return now >= 0 && now != fileStamp;
}

} // namespace Zun
