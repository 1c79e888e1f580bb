#include "platform/instanceregistry.h"

#include "platform/appdirs.h"

#include <QDir>
#include <QSettings>

namespace Zun {

namespace {
const QString kGroup = QStringLiteral("ZunforoEE");
}

QString InstanceRegistry::path()
{
    const QString dir = userConfigDir();
    if (dir.isEmpty())
        return QString();
    return dir + QStringLiteral("/ZunforoEE/instance.ini");
}

bool InstanceRegistry::writeString(const QString& name, const QString& value)
{
    const QString p = path();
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
