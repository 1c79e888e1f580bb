#pragma once
// Where recovery files live and who owns them. Every running instance has its own session
// folder under the recovery root and holds a named lock on it for as long as it runs; the
// kernel drops the lock of a process that crashed or was killed, so a folder whose lock can
// be taken belongs to no running instance. A start that takes such a lock holds the folder
// (no other start offers the same files) until it restores, discards or releases them.
#include <QList>
#include <QString>
#include <QStringList>

namespace Zun {

// $XDG_STATE_HOME/ZunforoEE/recovery (~/.local/state when unset); under Qt's test mode
// the test folder's state sibling, so tests never see a user's files.
QString defaultRecoveryRoot();

struct RecoveryEntry {
    QString path; // the recovery file
    // From the file's header; empty when the file is damaged.
    QString fileName;
    QString caption;
    QString problem; // why the file cannot be used: it is reported and kept
    bool damaged() const { return !problem.isEmpty(); }
};

class RecoveryStore {
public:
    explicit RecoveryStore(const QString& root);
    ~RecoveryStore(); // gives up every lock; files stay where they are
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    // Creates the root and this instance's session folder, both user-only, and takes the
    // session's lock. False, with errorString(), when the folder cannot be made.
    bool open();
    QString errorString() const { return m_error; }
    QString root() const { return m_root; }
    QString sessionFolder() const { return m_session; }
    // The recovery file of a document of this session.
    QString pathFor(quint64 documentId) const;
    // An orderly end: the session folder goes with what is left in it, and its lock.
    void close();

    // Recovery files in the folders of instances that no longer run, oldest first; those
    // folders are held by this store from now on. Folders without any recovery file (an
    // instance that died with nothing unsaved) are removed on the way.
    QList<RecoveryEntry> claimOrphans();
    // Moves a held file into this session as the file of documentId (its text is shown
    // again by a page of this instance).
    bool adopt(const QString& orphanPath, quint64 documentId);
    bool discard(const QString& orphanPath);
    // Lets go of the held folders: removed when no recovery file is left in them, else kept
    // for the next start.
    void releaseOrphans();

private:
    QString lockName(const QString& folderName) const;
    QString m_root;
    QString m_session;
    QString m_error;
    QStringList m_claimed; // folder names under the root whose lock this store holds
};

} // namespace Zun
