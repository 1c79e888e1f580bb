#include "platform/atomicfile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Zun {

WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    WriteResult r;
    const QFileInfo target(path);
    if (target.isDir()) {
        r.error = QStringLiteral("Is a directory");
        return r;
    }
    QSaveFile file(path);
    // Writing in place would truncate the old file first; never fall back to it.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        r.error = file.errorString();
        return r;
    }
    if (target.exists())
        file.setPermissions(target.permissions());
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        r.error = file.errorString();
        file.cancelWriting();
        return r;
    }
    // The rename must not reach the disk before the data does.
    if (::fsync(file.handle()) != 0) {
        r.error = QString::fromLocal8Bit(strerror(errno));
        file.cancelWriting();
        return r;
    }
    if (!file.commit()) {
        r.error = file.errorString();
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace Zun
