/*
 * Finds the recovery root in the user's state folder, makes a private session folder for each
 * instance (named by process id and a random suffix), and maps document ids to files inside it. At
 * start, claimOrphans looks at the other folders under the root whose lock nobody holds, reads the
 * header of each file in them, and returns entries oldest first while keeping those folders
 * claimed. adopt moves a claimed file into the session, discard deletes it, and releaseOrphans
 * lets go of the rest. close removes the session folder and its lock, while the destructor only
 * gives up locks and leaves the files for a later start. pathFor and adopt need a successful open
 * first.
 */
#include "recovery/core/recoverystore.h"

#include "platform/namedlock.h"
#include "recovery/core/recoveryfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>

namespace Zun {

namespace {

constexpr QFileDevice::Permissions kPrivateFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

bool makePrivateFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    // Permissions are set even when the folder already existed, so a folder left with looser
    // rights becomes user-only again.
    return QFile::setPermissions(path, kPrivateFolder);
}

QStringList recoveryFilesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*") + QLatin1String(RecoveryFileSuffix)},
                                  QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

QString defaultRecoveryRoot()
{
    QString state;
    // Under test mode the environment is not read at all.
    if (QStandardPaths::isTestModeEnabled()) {
        state = QDir::homePath() + QStringLiteral("/.qttest/state");
    } else {
        state = qEnvironmentVariable("XDG_STATE_HOME");
        // A relative or unset XDG_STATE_HOME is ignored, as the XDG rules require.
        if (!QDir::isAbsolutePath(state))
            state = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return state + QStringLiteral("/ZunforoEE/recovery");
}

// Cleaned so that absolutePath() in open() gives the real parent, even for a root given with a
// trailing slash.
RecoveryStore::RecoveryStore(const QString& root) : m_root(QDir::cleanPath(root)) {}

RecoveryStore::~RecoveryStore()
{
    // Only locks are given up here: the folder stays, so a later start offers its files as
    // orphans.
    if (!m_session.isEmpty())
        releaseNamedLock(lockName(QFileInfo(m_session).fileName()));
    for (const QString& name : std::as_const(m_claimed))
        releaseNamedLock(lockName(name));
}

QString RecoveryStore::lockName(const QString& folderName) const
{
    return QStringLiteral("ZunforoEERecovery-") + folderName;
}

bool RecoveryStore::open()
{
    // The state folder above the root may be shared with other programs; only what is
    // ours is made private.
    if (!makePrivateFolder(QFileInfo(m_root).absolutePath()) || !makePrivateFolder(m_root)) {
        m_error = QStringLiteral("復元ファイルのフォルダーを作成できません : %1")
                      .arg(QDir::toNativeSeparators(m_root));
        return false;
    }
    // Gives up after 100 names that are taken or locked.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1-%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QString::number(QRandomGenerator::global()->generate(), 36));
        const QString folder = m_root + QLatin1Char('/') + name;
        if (QFileInfo::exists(folder))
            continue;
        // The lock first: a start looking for orphans between mkdir and the lock would
        // otherwise take the new, empty folder for one and remove it.
        if (namedLockExists(lockName(name)))
            continue;
        if (!makePrivateFolder(folder)) {
            releaseNamedLock(lockName(name));
            // A lock is in place but the folder cannot be made: more names would fail the same
            // way, so the loop ends with the error.
            break;
        }
        m_session = folder;
        return true;
    }
    m_error = QStringLiteral("復元ファイルのフォルダーを作成できません : %1")
                  .arg(QDir::toNativeSeparators(m_root));
    return false;
}

QString RecoveryStore::pathFor(quint64 documentId) const
{
    // For example, id 42 gives "<session>/42" followed by the recovery suffix.
    return m_session + QStringLiteral("/%1").arg(documentId) + QLatin1String(RecoveryFileSuffix);
}

void RecoveryStore::close()
{
    if (m_session.isEmpty())
        return;
    QDir(m_session).removeRecursively();
    releaseNamedLock(lockName(QFileInfo(m_session).fileName()));
    m_session.clear();
}

QList<RecoveryEntry> RecoveryStore::claimOrphans()
{
    struct Found {
        RecoveryEntry entry;
        QDateTime modified;
    };
    std::vector<Found> found;
    // Empty before open(), so then no folder is skipped as this session's own.
    const QString own = QFileInfo(m_session).fileName();
    const QStringList folders = QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : folders) {
        // Claimed folders are left out, so a second call never offers the same files twice.
        if (name == own || m_claimed.contains(name))
            continue;
        // Held by a running instance (or by this process for another window).
        if (namedLockExists(lockName(name)))
            continue;
        m_claimed << name;
        const QString folder = m_root + QLatin1Char('/') + name;
        for (const QString& file : recoveryFilesIn(folder)) {
            Found f;
            f.entry.path = folder + QLatin1Char('/') + file;
            f.modified = QFileInfo(f.entry.path).lastModified();
            // An unreadable file is still listed, carrying its problem, so the user can see it and
            // choose what to do.
            const RecoveryRead read = readRecoveryFile(f.entry.path);
            if (read.ok) {
                f.entry.fileName = read.header.fileName;
                f.entry.caption = read.header.caption;
            } else {
                f.entry.problem = read.problem;
            }
            found.push_back(std::move(f));
        }
    }
    // A stable sort keeps the listing order for files with the same modification time.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.modified < b.modified; });
    QList<RecoveryEntry> out;
    for (Found& f : found)
        out << std::move(f.entry);
    // Nothing to offer in them: gone now rather than looked at by every start.
    for (const QString& name : QStringList(m_claimed)) {
        const QString folder = m_root + QLatin1Char('/') + name;
        if (recoveryFilesIn(folder).isEmpty()) {
            QDir(folder).removeRecursively();
            releaseNamedLock(lockName(name));
            m_claimed.removeAll(name);
        }
    }
    return out;
}

bool RecoveryStore::adopt(const QString& orphanPath, quint64 documentId)
{
    // There is no session to move the file into before open() succeeds or after close().
    if (m_session.isEmpty())
        return false;
    const QString target = pathFor(documentId);
    // QFile::rename refuses to replace an existing file, so any file already at the target is
    // removed first.
    QFile::remove(target);
    return QFile::rename(orphanPath, target);
}

bool RecoveryStore::discard(const QString& orphanPath)
{
    return QFile::remove(orphanPath);
}

void RecoveryStore::releaseOrphans()
{
    // Each lock is released here, but a folder that still holds recovery files is kept.
    for (const QString& name : std::as_const(m_claimed)) {
        const QString folder = m_root + QLatin1Char('/') + name;
        // Temporary files of a write that the crash cut short go with the folder.
        if (recoveryFilesIn(folder).isEmpty())
            QDir(folder).removeRecursively();
        releaseNamedLock(lockName(name));
    }
    m_claimed.clear();
}

} // namespace Zun
