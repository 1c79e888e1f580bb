#pragma once
// What the running instance does with the names handed over to it (its own command line
// at start-up, or a second start's): which file each name opens, where the caret goes,
// whether the file must be created first. No widgets: the window opens what this says.
#include "config/core/settings.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace Zun {

struct HandedOverFile {
    QString fileName;    // the file to open
    FileSpec position;   // caret values the page takes (the window's PendingFilePos)
    bool create = false; // no such file yet: create it empty before opening
    // First call only: a failed open of an existing file gets a notice of its own.
    bool reportFailure = false;
};

using FileExistsCheck = std::function<bool(const QString&)>;

// laterCall: any call after the very first one of the first instance. An existing name
// opens as it is, except that a later call splits off a whole caret triple when the
// file without it exists. A missing "name[a,b,c]" means the file "name" at that caret
// (created when missing); any other missing name is created. Empty names are skipped.
QList<HandedOverFile> planHandedOverFiles(const QStringList& names, bool laterCall,
                                          const FileExistsCheck& exists = {});

// The "files" text of the instance registry: every name followed by CR LF.
QString handOverText(const QStringList& names);

// Command-line names as another process must see them: relative to `base`, the folder
// the start ran in. Empty names stay empty.
QStringList absoluteHandOverNames(const QStringList& args, const QString& base);

// Creates an empty file that does not exist yet with the system's usual permissions
// (0666 less the umask). 0, or the errno of the failure.
int createEmptyFile(const QString& path);

} // namespace Zun
