#include "tools/ui/zunProgramIcon.h"

#include <QApplication>

namespace Zun {

QIcon programIcon()
{
    // Pictures drawn from resources/icons/zunforo.svg, the icon the package installs for
    // the desktop: Qt reads SVG only through a plugin that may be missing.
    static const QIcon icon = [] {
        QIcon i;
        for (const int size : {16, 24, 32, 48, 64, 128, 256})
            i.addFile(QStringLiteral(":/icons/zunforo-%1.png").arg(size), QSize(size, size));
        return i;
    }();
    return icon;
}

void useProgramIcon()
{
    if (QApplication::windowIcon().cacheKey() != programIcon().cacheKey())
        QApplication::setWindowIcon(programIcon());
}

} // namespace Zun
