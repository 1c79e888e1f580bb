#pragma once
// Probes of processes through /proc, for the tests of the console's shell and its stop.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace ZunTest {

// A zombie still has its /proc entry: gone means reaped.
inline bool processGone(qint64 pid)
{
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// No live process left in the group (orphans that ended may wait as zombies for a
// reaper that is not ours).
inline bool groupGone(qint64 pgid)
{
    const QStringList pids = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile f("/proc/" + pid + "/stat");
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid pgrp ...": the name may hold blanks and brackets.
        const QByteArray stat = f.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLongLong() == pgid && fields[0] != "Z")
            return false;
    }
    return true;
}

} // namespace ZunTest
