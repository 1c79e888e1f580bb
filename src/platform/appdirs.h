#pragma once
// Folders the program relies on, resolved the same way on every start.
#include <QString>

#include <functional>

#include <sys/types.h>
#include <unistd.h>

namespace Zun {

// Folder of the running executable.
QString programDir();
// The per-user data folder under which "ZunforoEE" is created.
QString localAppDataDir();
// Per-user runtime folder (user-only access) for lock files and the hand-over socket.
QString runtimeDir();
// Per-user configuration folder that holds the instance registry.
QString userConfigDir();

// A real folder (not a link) of the user (this one unless a test says otherwise) that
// nobody else may enter: mode 0700.
bool isPrivateDir(const QString& dir, uid_t user = ::getuid());

struct RuntimeDirChoice {
    QString dir;    // empty when no private folder could be had
    QString notice; // for the user when the usual folder was refused
};
// The runtime folder when the system names none: tempDir/zunforo-<uid>, created 0700 if
// missing, and used only while it is private. A folder that someone else made first (or
// a link, or other access rights) is refused; a private one made by mkdtemp takes its
// place. Every instance must find the same folder for the named locks and the hand-over
// socket, so the replacement's name is handed to `record` and found again through
// `recorded` (a per-user file nobody else may write), and checked again before use.
// `user` is a seam: a test that cannot give a folder to another user asks as another user.
RuntimeDirChoice chooseFallbackRuntimeDir(const QString& tempDir,
                                          const std::function<QString()>& recorded,
                                          const std::function<void(const QString&)>& record,
                                          uid_t user = ::getuid());

} // namespace Zun
