/*
 * Answers two questions about a file: whether it is read-only, through the system's write-access
 * check, and whether it is hidden, by a leading dot in its name.
 */
#include "platform/fileattributes.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace Zun {

bool fileIsReadOnly(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    return QFileInfo::exists(path) && ::access(p.constData(), W_OK) != 0;
}

bool fileIsHidden(const QString& path)
{
    return QFileInfo(path).fileName().startsWith(QLatin1Char('.'));
}

} // namespace Zun
