#include "platform/appdirs.h"

#include "platform/instanceregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Zun {

QString programDir()
{
    return QCoreApplication::applicationDirPath();
}

QString localAppDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool isPrivateDir(const QString& dir, uid_t user)
{
    struct stat st {};
    // lstat: a link is refused even when it leads to a private folder, since whoever
    // made it may point it elsewhere later.
    if (dir.isEmpty() || ::lstat(QFile::encodeName(dir).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == user && (st.st_mode & 07777) == 0700;
}

RuntimeDirChoice chooseFallbackRuntimeDir(const QString& tempDir,
                                          const std::function<QString()>& recorded,
                                          const std::function<void(const QString&)>& record,
                                          uid_t user)
{
    RuntimeDirChoice r;
    const QString usual = tempDir + QStringLiteral("/zunforo-%1").arg(user);
    const QByteArray usualName = QFile::encodeName(usual);
    if (::mkdir(usualName.constData(), 0700) != 0 && errno != EEXIST) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        r.notice =
            QStringLiteral("%1 を作れません (%2)。").arg(QDir::toNativeSeparators(usual), reason);
    }
    if (isPrivateDir(usual, user)) {
        r.dir = usual;
        return r;
    }
    if (r.notice.isEmpty())
        r.notice = QStringLiteral("%1 はこのユーザー専用のフォルダー (アクセス権 0700) "
                                  "ではないため使いません。")
                       .arg(QDir::toNativeSeparators(usual));
    // Only a folder of the shape made below is taken from the record.
    const QString earlier = recorded ? recorded() : QString();
    if (earlier.startsWith(usual + QLatin1Char('-')) &&
        !earlier.mid(usual.size() + 1).contains(QLatin1Char('/')) && isPrivateDir(earlier, user)) {
        r.dir = earlier;
    } else {
        QByteArray name = QFile::encodeName(usual + QStringLiteral("-XXXXXX"));
        if (::mkdtemp(name.data())) {
            r.dir = QFile::decodeName(name);
            if (record)
                record(r.dir);
        }
    }
    if (r.dir.isEmpty())
        r.notice += QStringLiteral("代わりのフォルダーも作れません: 二重起動の検出とファイルの"
                                   "受け渡しは働きません。");
    else
        r.notice += QStringLiteral("代わりに %1 を使います。").arg(QDir::toNativeSeparators(r.dir));
    return r;
}

QString runtimeDir()
{
    // Once refused, the system's folder is not asked for again: Qt warns at every refusal.
    static std::atomic<bool> systemRefused{false};
    if (!systemRefused.load()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!dir.isEmpty()) {
            if (!QDir().mkpath(dir))
                return QString();
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return dir;
        }
        systemRefused = true;
    }
    // Decided once per process: the locks and the socket must all lie in one folder, and
    // the notice is said once.
    static const QString fallback = [] {
        const RuntimeDirChoice c = chooseFallbackRuntimeDir(
            QDir::tempPath(),
            [] {
                return InstanceRegistry::readString(QStringLiteral("rundir")).value_or(QString());
            },
            [](const QString& d) { InstanceRegistry::writeString(QStringLiteral("rundir"), d); });
        // Before any window exists, and for the one who started the program from a shell.
        if (!c.notice.isEmpty())
            std::fprintf(stderr, "zunforo: %s\n", c.notice.toLocal8Bit().constData());
        return c.dir;
    }();
    return fallback;
}

QString userConfigDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace Zun
