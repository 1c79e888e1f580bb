/*
 * Derives a console's start folder from a document file or from a project item, giving either an
 * absolute folder ending in '/' or an empty text.
 */
#include "console/core/consolefolder.h"

#include <QDir>
#include <QFileInfo>

namespace Zun {

namespace {

QString withTrailingSeparator(const QString& dir)
{
    // Empty stays empty, which means this program's own working directory.
    if (dir.isEmpty() || dir.endsWith(u'/'))
        return dir;
    return dir + u'/';
}

} // namespace

QString consoleFolderOfDocument(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    return withTrailingSeparator(QFileInfo(fileName).absolutePath());
}

QString consoleFolderOfProjectItem(const QString& path, bool isFile)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return {};
    return withTrailingSeparator(isFile ? QFileInfo(path).absolutePath() : path);
}

} // namespace Zun
