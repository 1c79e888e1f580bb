#pragma once
// The folder a console starts in, as the start request takes it: ending in a separator, or
// empty for this program's own working directory.
#include <QString>

namespace Zun {

// A document's folder; empty for a document without a file.
QString consoleFolderOfDocument(const QString& fileName);
// A project item's folder: a file's folder, a directory itself. `path` is the item's path
// in local form. A group's path is only the name it was given and a name is no folder:
// relative paths count as none, or the console would start wherever the program happens
// to run (or fail to start when nothing has that name there).
QString consoleFolderOfProjectItem(const QString& path, bool isFile);

} // namespace Zun
