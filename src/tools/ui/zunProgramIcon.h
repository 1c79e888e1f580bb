#pragma once
// The program's icon, compiled into the program: windows and boxes show it wherever the
// program runs from (the build tree, an installation, a copy), without looking for files.
#include <QIcon>

namespace Zun {

// The icon at every size it is drawn in (16 to 256 pixels).
QIcon programIcon();

// Makes it the icon of every window and box of the application; windows that set no icon
// of their own take it.
void useProgramIcon();

} // namespace Zun
