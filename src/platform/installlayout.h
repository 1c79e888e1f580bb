#pragma once
// Where the program keeps its settings and finds its read-only data, decided once at start
// from the executable's location.
//
// Build tree (or any copy of it the user may write): RootDir is the parent of the
// program's folder and holds cfg/, ext/, prj/ and help/, as always.
// Installed (prefix/bin beside prefix/share/zunforo, or a tree the user cannot write):
// cfg/, ext/ and prj/ live in a per-user root under the XDG config folder, seeded from the
// installed defaults at the first start; help/ is read from the installed data folder.
#include <QString>
#include <QStringList>
#include <functional>

namespace Zun {

struct InstallLayout {
    bool perUser = false;
    QString programDir; // folder of the executable
    QString rootDir;    // RootDir: parent of cfg/, ext/ and prj/
    QString dataDir;    // read-only data: help/, and the cfg/ and ext/ a per-user root starts with
    // Relative settings entries ("..\ext\c.zkw") start from here: the program's own folder
    // in the build tree, the same place one below the per-user root otherwise, so that a
    // settings file means the same in both layouts.
    QString settingsBaseDir;

    QString helpDir() const { return dataDir + QStringLiteral("/help"); }
};

// What the decision looks at; the system's values by default, a fixture's in tests.
struct LayoutProbe {
    QString configHome; // $XDG_CONFIG_HOME (ignored unless absolute)
    QString home;       // $HOME
    std::function<bool(const QString& dir)> isWritable;
};
LayoutProbe systemLayoutProbe();

// Name of the per-user root under the config folder and of the data folder under share/.
inline constexpr const char* kPerUserDirName = "zunforo";

InstallLayout decideInstallLayout(const QString& programDir,
                                  const LayoutProbe& probe = systemLayoutProbe());

// Creates cfg/, ext/ and prj/ of a per-user root and copies into them the files of the
// data folder's cfg/, ext/ and prj/ that the user does not have yet. A user's file is never
// replaced, not even one that differs from the default. Nothing to do for the build tree.
struct SeedResult {
    QStringList copied;   // paths created in the per-user root
    QStringList failures; // "path\nreason", one entry per folder or file that failed
};
SeedResult seedUserRoot(const InstallLayout& layout);

// The message shown when seeding failed (empty when it did not).
QString seedFailureMessage(const InstallLayout& layout, const SeedResult& result);

} // namespace Zun
