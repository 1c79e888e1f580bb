#pragma once
// Folders the program relies on, resolved the same way on every start.
#include <QString>

namespace Zun {

// Folder of the running executable.
QString programDir();
// The per-user data folder under which "ZunforoEE" is created.
QString localAppDataDir();
// Per-user runtime folder (user-only access) for lock files and the hand-over socket.
QString runtimeDir();
// Per-user configuration folder that holds the instance registry.
QString userConfigDir();

} // namespace Zun
