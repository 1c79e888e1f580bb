#pragma once
// Every write of a user's file or of a settings file goes through here: the bytes go to
// a temporary file in the target's folder, are flushed to disk and renamed over the
// target, keeping its permissions. A failure leaves the old file as it was.
#include <QByteArray>
#include <QString>

namespace Zun {

struct WriteResult {
    bool ok = false;
    QString error; // the system's reason, for the message shown to the user
};

WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace Zun
