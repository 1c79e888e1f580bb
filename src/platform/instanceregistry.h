#pragma once
// The per-user instance registry shared by all running instances: the values "files"
// (command-line parameters handed over, each followed by CR LF), "appcnt" (registered
// instances) and "appid" (how to reach the first instance).
#include <QString>
#include <optional>

namespace Zun {

class InstanceRegistry {
public:
    // The registry file; empty when no per-user folder is available.
    static QString path();
    static bool writeString(const QString& name, const QString& value);
    static std::optional<QString> readString(const QString& name);
    static bool writeInt(const QString& name, qint64 value);
    // nullopt when the value is missing or not an integer.
    static std::optional<qint64> readInt(const QString& name);
};

} // namespace Zun
