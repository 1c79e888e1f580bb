#include "platform/instanceregistry.h"

#include "platform/appdirs.h"
#include "platform/installlayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace Zun {

namespace {
const QString kGroup = QStringLiteral("ZunforoEE");

// Earlier versions kept the registry in a folder of its own beside the per-user root.
QString oldRegistryPath()
{
    const QString dir = userConfigDir();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/ZunforoEE/instance.ini");
}

// Takes over the registry of an earlier version once, so that an instance it started is
// still found; afterwards the old folder is gone and only the new file counts.
void adoptOldRegistry(const QString& p)
{
    const QString old = oldRegistryPath();
    if (p.isEmpty() || QFileInfo::exists(p) || !QFileInfo::exists(old))
        return;
    if (!QDir().mkpath(QFileInfo(p).absolutePath()) || !QFile::copy(old, p))
        return;
    QFile::remove(old);
    QDir().rmdir(QFileInfo(old).absolutePath()); // only when nothing else is in it
}
} // namespace

QString InstanceRegistry::path()
{
    const QString dir = userConfigDir();
    if (dir.isEmpty())
        return QString();
    // Beside cfg/, ext/ and prj/ of an installed program: one folder for all per-user files.
    return dir + QLatin1Char('/') + QLatin1String(kPerUserDirName) +
           QStringLiteral("/instance.ini");
}

bool InstanceRegistry::writeString(const QString& name, const QString& value)
{
    const QString p = path();
    adoptOldRegistry(p);
    if (p.isEmpty() || !QDir().mkpath(QFileInfo(p).absolutePath()))
        return false;
    QSettings s(p, QSettings::IniFormat);
    s.setValue(kGroup + QLatin1Char('/') + name, value);
    s.sync();
    return s.status() == QSettings::NoError;
}

std::optional<QString> InstanceRegistry::readString(const QString& name)
{
    const QString p = path();
    adoptOldRegistry(p);
    if (p.isEmpty() || !QFileInfo::exists(p))
        return std::nullopt;
    QSettings s(p, QSettings::IniFormat);
    const QVariant v = s.value(kGroup + QLatin1Char('/') + name);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

bool InstanceRegistry::writeInt(const QString& name, qint64 value)
{
    return writeString(name, QString::number(value));
}

std::optional<qint64> InstanceRegistry::readInt(const QString& name)
{
    const auto s = readString(name);
    if (!s)
        return std::nullopt;
    bool ok = false;
    const qint64 v = s->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace Zun
