/*
 * Implements each named lock as an flock held on a lock file in the runtime folder. A taken lock
 * keeps its descriptor open in a table keyed by name, and releaseNamedLock closes it, which drops
 * the lock.
 */
#include "platform/namedlock.h"

#include "platform/appdirs.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Zun {

namespace {
QMutex g_mutex;
QHash<QString, int>& heldLocks()
{
    // Maps lock name to the open descriptor that holds it.
    static QHash<QString, int> h; // guarded by g_mutex
    return h;
}
} // namespace

bool namedLockExists(const QString& name)
{
    QMutexLocker lock(&g_mutex);
    if (heldLocks().contains(name))
        return true;
    const QString dir = runtimeDir();
    if (dir.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + name + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes a held lock fail at once instead of waiting; the descriptor is closed because
    // only a taken lock is kept.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return true;
    }
    heldLocks().insert(name, fd);
    return false;
}

void releaseNamedLock(const QString& name)
{
    QMutexLocker lock(&g_mutex);
    const int fd = heldLocks().take(name);
    if (fd > 0)
        ::close(fd);
}

} // namespace Zun
