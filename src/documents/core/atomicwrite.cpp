#include "documents/core/atomicwrite.h"

#include "platform/fdio.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace Zun {

namespace {

WriteResult failure(const char* what, const QString& path, const QString& reason)
{
    WriteResult r;
    r.message = QStringLiteral("%1: %2 (%3)")
                    .arg(QString::fromUtf8(what), QDir::toNativeSeparators(path), reason);
    return r;
}

// Follows a chain of symbolic links, dangling ones included, so that the link stays a
// link and the file it names is the one replaced.
QString resolveLinks(const QString& path)
{
    QString p = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(p);
        if (!info.isSymLink())
            break;
        p = info.symLinkTarget();
    }
    return p;
}

#ifdef Q_OS_UNIX

QString osReason(int err)
{
    return systemErrorText(err);
}

// Closes the temporary file and removes it unless it was renamed into place.
class TempFile {
public:
    ~TempFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    int create(const QByteArray& folder, const QByteArray& fileName, mode_t mode)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = folder + "/." + fileName + ".zun-" +
                                    QByteArray::number(QRandomGenerator::global()->generate(), 36);
            m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (m_fd >= 0) {
                m_name = name;
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }
    int fd() const { return m_fd; }
    const QByteArray& name() const { return m_name; }
    int close()
    {
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc == 0 ? 0 : errno;
    }
    void renamed() { m_name.clear(); }

private:
    int m_fd = -1;
    QByteArray m_name;
};


// Appends [offset, offset + size) of `from` to `to`: copy_file_range where the file
// systems allow it, else through a buffer. Returns the bytes copied (fewer when `from`
// ended early), or -1 with `err` set when reading or writing failed.
qint64 copyRange(int from, qint64 offset, qint64 size, int to, int& err)
{
    qint64 done = 0;
    off_t in = off_t(offset);
    bool kernel = true;
    QByteArray buffer;
    while (done < size) {
        if (kernel) {
            const ssize_t n = ::copy_file_range(from, &in, to, nullptr, size_t(size - done), 0);
            if (n > 0) {
                done += n;
                continue;
            }
            if (n == 0)
                break;
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
                kernel = false;
                continue;
            }
            err = errno;
            return -1;
        }
        buffer.resize(qsizetype(std::min<qint64>(size - done, qint64(4) << 20)));
        const ssize_t n = ::pread(from, buffer.data(), size_t(buffer.size()), in);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            err = errno;
            return -1;
        }
        if (n == 0)
            break;
        if ((err = writeAllToFd(to, buffer.constData(), n)) != 0)
            return -1;
        in += n;
        done += n;
    }
    return done;
}

#endif

} // namespace

WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    return writeFileAtomically(path,
                               ByteProducer([&bytes](const ByteSink& sink, const FileRangeSink&) {
                                   sink(bytes.constData(), bytes.size());
                                   return QString();
                               }));
}

WriteResult writeFileAtomically(const QString& path, const ByteProducer& produce)
{
    if (path.isEmpty())
        return failure("保存先がありません", path, QStringLiteral("empty path"));
    const QString target = resolveLinks(path);

#ifdef Q_OS_UNIX
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const QByteArray fileName = QFile::encodeName(QFileInfo(target).fileName());

    struct stat old {};
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return failure("保存先を調べられませんでした", target, osReason(errno));
    if (exists && S_ISDIR(old.st_mode))
        return failure("保存先はフォルダーです", target, osReason(EISDIR));
    if (exists && !S_ISREG(old.st_mode))
        return failure("保存先は通常のファイルではありません", target,
                       QStringLiteral("not a regular file"));
    // The rename would replace a file the user may not write: refuse as a plain write would.
    if (exists && ::access(targetName.constData(), W_OK) != 0)
        return failure("ファイルに書き込む権限がありません", target, osReason(errno));

    TempFile temp;
    // Private while it holds the data; the old file's bits are set before the rename.
    if (const int err = temp.create(folder, fileName, exists ? 0600 : 0666))
        return failure("一時ファイルを作成できませんでした", QString::fromLocal8Bit(folder),
                       osReason(err));
    int writeError = 0;
    const ByteSink sink = [&](const char* data, qint64 size) {
        if (writeError == 0)
            writeError = writeAllToFd(temp.fd(), data, size);
        return writeError == 0;
    };
    const FileRangeSink copy = [&](int fd, qint64 offset, qint64 size) -> qint64 {
        return writeError == 0 ? copyRange(fd, offset, size, temp.fd(), writeError) : -1;
    };
    const QString produceError = produce(sink, copy);
    if (writeError != 0)
        return failure("書き込めませんでした", target, osReason(writeError));
    if (!produceError.isEmpty()) {
        WriteResult r;
        r.message = produceError;
        return r;
    }
    if (exists) {
        // Only root may give a file away; for anyone else the new file stays theirs.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            const bool given = ::fchown(temp.fd(), old.st_uid, old.st_gid) == 0;
            Q_UNUSED(given);
        }
        // After fchown, which may clear the set-id bits.
        if (::fchmod(temp.fd(), old.st_mode & 07777) != 0)
            return failure("ファイルの属性を設定できませんでした", target, osReason(errno));
    }
    if (::fsync(temp.fd()) != 0)
        return failure("ディスクに書き出せませんでした", target, osReason(errno));
    if (const int err = temp.close())
        return failure("書き込めませんでした", target, osReason(err));
    if (::rename(temp.name().constData(), targetName.constData()) != 0)
        return failure("ファイルを置き換えられませんでした", target, osReason(errno));
    temp.renamed();

    // Make the rename itself durable; a folder that cannot be synced is no error, the
    // new file is in place either way.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {true, {}};
#else
    if (QFileInfo(target).isDir())
        return failure("保存先はフォルダーです", target, QStringLiteral("is a directory"));
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return failure("一時ファイルを作成できませんでした", target, file.errorString());
    bool written = true;
    const ByteSink sink = [&](const char* data, qint64 size) {
        written = written && file.write(data, size) == size;
        return written;
    };
    // Ranges of open files are a POSIX affair here: refused, so the producer stops.
    const FileRangeSink copy = [&](int, qint64, qint64) -> qint64 {
        written = false;
        return -1;
    };
    const QString produceError = produce(sink, copy);
    if (!written)
        return failure("書き込めませんでした", target, file.errorString());
    if (!produceError.isEmpty()) {
        file.cancelWriting();
        WriteResult r;
        r.message = produceError;
        return r;
    }
    if (!file.commit())
        return failure("ファイルを置き換えられませんでした", target, file.errorString());
    return {true, {}};
#endif
}

} // namespace Zun
