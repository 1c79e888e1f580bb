/*
 * Turns handed-over names into a plan of files to open, formats and absolutizes those names, and
 * creates empty files directly through POSIX calls. planHandedOverFiles tests each name with the
 * caller's existence check or QFileInfo::exists, and may split off a caret part with
 * parseFileSpec. createEmptyFile opens with O_EXCL, so an existing file is never truncated and the
 * call returns EEXIST instead.
 */
#include "app/core/handedoverfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zun {

QList<HandedOverFile> planHandedOverFiles(const QStringList& names, bool laterCall,
                                          const FileExistsCheck& exists)
{
    // An empty std::function means the real file system is asked.
    const FileExistsCheck fileExists =
        exists ? exists : [](const QString& name) { return QFileInfo::exists(name); };
    QList<HandedOverFile> plan;
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        HandedOverFile item;
        item.fileName = name;
        item.position.fileName = name;
        if (fileExists(name)) {
            if (laterCall) {
                // Only a whole triple: "a[b].txt" must not turn into an existing "a".
                const FileSpec parsed = parseFileSpec(name);
                // Both must hold: the name parsed as a caret triple, and the file without that
                // part exists.
                if (parsed.hasPosition && fileExists(parsed.fileName)) {
                    item.fileName = parsed.fileName;
                    item.position = parsed;
                }
            }
            // On the first call, an existing file that fails to open gets its own notice.
            item.reportFailure = !laterCall;
        } else {
            // Never a new file whose name carries the caret part.
            const FileSpec parsed = parseFileSpec(name);
            // A name whose file part comes out empty stays whole.
            if (parsed.hasPosition && !parsed.fileName.isEmpty()) {
                item.fileName = parsed.fileName;
                item.position = parsed;
            }
            // Only a name whose file part is also missing is created: "x.txt[3,1,1]" with "x.txt"
            // present opens x.txt at that caret, with create false.
            item.create = !fileExists(item.fileName);
            item.reportFailure = !laterCall && !item.create;
        }
        plan << item;
    }
    return plan;
}

QString handOverText(const QStringList& names)
{
    QString text;
    for (const QString& name : names)
        text += name + QStringLiteral("\r\n");
    return text;
}

QStringList absoluteHandOverNames(const QStringList& args, const QString& base)
{
    const QDir dir(base);
    QStringList out;
    out.reserve(args.size());
    for (const QString& a : args)
        out << (a.isEmpty() ? a : dir.absoluteFilePath(a));
    return out;
}

int createEmptyFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the call fail with EEXIST on an existing file. The mode is reduced by the
    // umask, and O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    // A failed close is reported with its errno even though the file now exists.
    return ::close(fd) == 0 ? 0 : errno;
}

} // namespace Zun
