#include "documents/core/atomicwrite.h"
#include "documents/core/atomicwrite_p.h"

#include "platform/fdio.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

std::atomic_bool g_refuseUnnamed{false};

// A killed writer's named temporary is removed by a later save of the same file once no
// writer holds its lock (every writer locks its temporary from creation to rename, and
// the kernel drops the lock with the process) and nothing has written to it for this
// long. The age covers what the lock cannot: the instant between creating a temporary
// and locking it, and writers of older versions of the program, which took no lock.
constexpr time_t kStaleAfterSeconds = 10 * 60;

QByteArray temporaryPrefix(const QByteArray& fileName)
{
    return "." + fileName + ".zun-";
}

// Only names this writer makes: the prefix and a base-36 number.
bool isTemporaryName(const char* name, const QByteArray& prefix)
{
    if (std::strncmp(name, prefix.constData(), size_t(prefix.size())) != 0)
        return false;
    const char* suffix = name + prefix.size();
    const size_t n = std::strlen(suffix);
    if (n == 0 || n > 13)
        return false;
    for (const char* c = suffix; *c; ++c)
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z')))
            return false;
    return true;
}

// Removes the named temporaries of `fileName` that killed writers left in `folder`.
// Best effort: a leftover that cannot be examined or removed stays.
void removeStaleTemporaries(const QByteArray& folder, const QByteArray& fileName)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray prefix = temporaryPrefix(fileName);
    const int dirFd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name, prefix))
            continue;
        // O_NOFOLLOW: a link by that name is not ours; O_NONBLOCK: a FIFO does not hang.
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        struct stat named {};
        // A writer that runs holds the lock; ours is held until the fd closes.
        const bool stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 &&
                           S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                           now - st.st_mtime > kStaleAfterSeconds &&
                           ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                           named.st_dev == st.st_dev && named.st_ino == st.st_ino;
        if (stale)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Links an unnamed file into its folder under `name`; 0 or the errno. Through /proc, which
// any process may do (linking the descriptor itself, AT_EMPTY_PATH, takes a privilege).
int linkUnnamed(int fd, const QByteArray& name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}

// The temporary file the new content is written to. On Linux it has no name while it is
// written (O_TMPFILE), so a writer killed midway leaves nothing behind: the kernel frees
// an unnamed file with its last descriptor. It gets a hidden name in the target's folder
// only at the end, just before the rename over the target. Where the system refuses
// unnamed files it is named from the start; the lock on it then tells later saves that
// its writer still runs. Closes the file, and removes it unless it was renamed into place.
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
        m_folder = folder;
        m_prefix = temporaryPrefix(fileName);
#ifdef O_TMPFILE
        // Without /proc the file could not be given its name at the end.
        if (!g_refuseUnnamed.load() && ::access("/proc/self/fd", X_OK) == 0) {
            m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            if (m_fd >= 0) {
                ::flock(m_fd, LOCK_EX | LOCK_NB);
                return 0;
            }
            // Refused by the file system (or a kernel without unnamed files, which takes
            // the flag for O_DIRECTORY); any other failure would refuse a named file too.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return errno;
        }
#endif
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = freshName();
            m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (m_fd >= 0) {
                m_name = name;
                ::flock(m_fd, LOCK_EX | LOCK_NB);
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }
    int fd() const
    {
        return m_fd;
    }
    // The file's name in its folder, made now for an unnamed file; 0 or the errno.
    int name(QByteArray& out)
    {
        for (int attempt = 0; m_name.isEmpty() && attempt < 100; ++attempt) {
            const QByteArray name = freshName();
            const int err = linkUnnamed(m_fd, name);
            if (err == 0)
                m_name = name;
            else if (err != EEXIST)
                return err;
        }
        out = m_name;
        return m_name.isEmpty() ? EEXIST : 0;
    }
    // Keeps the descriptor (and so the lock) until the rename is done.
    int sync()
    {
        return ::fsync(m_fd) == 0 ? 0 : errno;
    }
    void renamed()
    {
        m_name.clear();
    }

private:
    QByteArray freshName() const
    {
        return m_folder + "/" + m_prefix +
               QByteArray::number(QRandomGenerator::global()->generate(), 36);
    }

    int m_fd = -1;
    QByteArray m_folder;
    QByteArray m_prefix;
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

namespace Internal {

void refuseUnnamedTemporaryFiles(bool refuse)
{
#ifdef Q_OS_UNIX
    g_refuseUnnamed = refuse;
#else
    Q_UNUSED(refuse);
#endif
}

} // namespace Internal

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

    // Before the new temporary exists, and so that a leftover's space is free for it.
    removeStaleTemporaries(folder, fileName);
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
    if (const int err = temp.sync())
        return failure("ディスクに書き出せませんでした", target, osReason(err));
    QByteArray tempName;
    if (const int err = temp.name(tempName))
        return failure("一時ファイルを作成できませんでした", QString::fromLocal8Bit(folder),
                       osReason(err));
    if (::rename(tempName.constData(), targetName.constData()) != 0)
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
