#pragma once
// Process-wide named locks standing in for named mutexes: a lock file in the per-user
// runtime folder, held with an exclusive lock until released or until the process ends
// (the kernel drops the lock of a crashed process, so a stale lock never blocks).
#include <QString>

namespace Zun {

// Takes the lock when it is free and keeps it; returns true when it was already held,
// by another process or by this one.
bool namedLockExists(const QString& name);
void releaseNamedLock(const QString& name);

} // namespace Zun
