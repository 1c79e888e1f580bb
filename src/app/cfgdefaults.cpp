// Build helper: writes the default configuration files into the folder given, as the
// installed defaults that a per-user settings folder starts with. The program writes the
// same lines itself when a file is missing; generating them keeps one source for both.
#include "config/core/cfgstore.h"
#include "config/core/settings.h"
#include "tools/core/commandtable.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <utility>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "%s: cannot create %s\n", argv[0], argv[1]);
        return 1;
    }
    const std::pair<const char*, QStringList> files[] = {
        {Zun::kMainCfgFile, Zun::defaultMainConfigLines()},
        {Zun::kShortcutFile, Zun::defaultShortcutLines()},
        {Zun::kUserTextFile, Zun::defaultUserTextLines()}};
    for (const auto& [name, lines] : files) {
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        const QByteArray bytes = Zun::cfgBytesFromLines(lines);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
            !f.flush()) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], qPrintable(f.fileName()),
                         qPrintable(f.errorString()));
            return 1;
        }
    }
    return 0;
}
