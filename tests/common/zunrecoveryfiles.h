#pragma once
// Recovery files as a killed instance leaves them, for the tests of the keeper and of the
// window.
#include "recovery/core/recoveryfile.h"

#include <QDir>
#include <QList>
#include <QString>
#include <utility>

namespace ZunTest {

// A session folder under `root` holding `files` (header and text each), as an instance
// that was killed leaves it.
inline QString writeDeadSession(const QString& root,
                                const QList<std::pair<Zun::RecoveryHeader, QByteArray>>& files)
{
    const QString folder = root + "/999-killed";
    QDir().mkpath(folder);
    int n = 1;
    for (const auto& [h, text] : files)
        Zun::writeRecoveryFile(folder + QStringLiteral("/%1.zrec").arg(n++), h, text);
    return folder;
}

} // namespace ZunTest
