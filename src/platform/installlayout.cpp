#include "platform/installlayout.h"

#include "platform/systemerror.h"

#include "installdirs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Zun {

namespace {

bool accessWritable(const QString& dir)
{
    return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
}

QString perUserRoot(const LayoutProbe& probe)
{
    // A relative XDG_CONFIG_HOME is invalid and must be ignored, not taken against the
    // current folder: that would scatter settings over every folder the program starts in.
    QString base = probe.configHome;
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = probe.home + QStringLiteral("/.config");
    return QDir::cleanPath(base + QLatin1Char('/') + QLatin1String(kPerUserDirName));
}

// mkpath with the system's reason on failure (empty on success). New folders are the
// user's alone, as the XDG base directory rules ask.
QString makeDirs(const QString& path)
{
    if (QFileInfo(path).isDir())
        return QString();
    const QString parent = QFileInfo(path).path();
    if (parent != path) {
        const QString error = makeDirs(parent);
        if (!error.isEmpty())
            return error;
    }
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return QString();
    const int e = errno;
    return e == EEXIST && QFileInfo(path).isDir() ? QString() : systemErrorText(e);
}

} // namespace

LayoutProbe systemLayoutProbe()
{
    LayoutProbe p;
    p.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    p.home = QDir::homePath();
    p.isWritable = accessWritable;
    return p;
}

InstallLayout decideInstallLayout(const QString& programDir, const LayoutProbe& probe)
{
    InstallLayout l;
    l.programDir = QDir::cleanPath(QDir(programDir).absolutePath());
    const QString root = QDir::cleanPath(l.programDir + QStringLiteral("/.."));
    const QString installedData =
        QDir::cleanPath(l.programDir + QLatin1Char('/') + QLatin1String(ZUN_DATA_FROM_BIN));

    // The installed data folder decides first: root may write /usr, and must not get a
    // /usr/cfg shared by every user.
    if (QFileInfo(installedData).isDir()) {
        l.perUser = true;
        l.dataDir = installedData;
    } else {
        l.dataDir = root;
        const QFileInfo cfg(root + QStringLiteral("/cfg"));
        const bool usable = cfg.isDir() ? probe.isWritable(cfg.absoluteFilePath())
                                        : !cfg.exists() && probe.isWritable(root);
        l.perUser = !usable;
    }
    if (l.perUser) {
        l.rootDir = perUserRoot(probe);
        l.settingsBaseDir = l.rootDir + QLatin1Char('/') + QFileInfo(l.programDir).fileName();
    } else {
        l.rootDir = root;
        l.settingsBaseDir = l.programDir;
    }
    return l;
}

SeedResult seedUserRoot(const InstallLayout& layout)
{
    SeedResult r;
    if (!layout.perUser)
        return r;
    // One reason for the root rather than the same one for each of its folders.
    if (const QString error = makeDirs(layout.rootDir); !error.isEmpty()) {
        r.failures << layout.rootDir + QLatin1Char('\n') + error;
        return r;
    }
    const QDir target(layout.rootDir);
    for (const char* sub : {"cfg", "ext", "prj"}) {
        const QString name = QLatin1String(sub);
        const QString dir = target.filePath(name);
        if (const QString error = makeDirs(dir); !error.isEmpty()) {
            r.failures << dir + QLatin1Char('\n') + error;
            continue;
        }
        const QString from = layout.dataDir + QLatin1Char('/') + name;
        if (!QFileInfo(from).isDir())
            continue;
        QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString dest = dir + QLatin1Char('/') + QDir(from).relativeFilePath(source);
            // A dangling link is the user's too: exists() follows links and would say no.
            const QFileInfo destInfo(dest);
            if (destInfo.exists() || destInfo.isSymLink())
                continue;
            if (const QString error = makeDirs(destInfo.absolutePath()); !error.isEmpty()) {
                r.failures << destInfo.absolutePath() + QLatin1Char('\n') + error;
                continue;
            }
            // QFile::copy writes a temporary file and links it into place only when it is
            // complete and the name is still free: a full disk leaves no truncated default
            // that later starts would take for the user's own, and an instance starting at
            // the same moment cannot be overwritten.
            QFile in(source);
            if (!in.copy(dest)) {
                if (QFileInfo::exists(dest))
                    continue; // another start copied it first
                r.failures << dest + QLatin1Char('\n') + in.errorString();
                continue;
            }
            // Installed defaults are often read-only for everyone; the user's copy must be
            // editable (the options dialog writes the group files).
            QFile::setPermissions(dest,
                                  QFile::permissions(dest) | QFile::ReadOwner | QFile::WriteOwner);
            r.copied << dest;
        }
    }
    return r;
}

QString seedFailureMessage(const InstallLayout& layout, const SeedResult& result)
{
    if (result.failures.isEmpty())
        return QString();
    return QStringLiteral(
               "ユーザー設定フォルダーを準備できません。設定が保存されない場合があります。\n"
               "設定フォルダー: %1\n\n%2")
        .arg(QDir::toNativeSeparators(layout.rootDir), result.failures.join(QStringLiteral("\n")));
}

} // namespace Zun
