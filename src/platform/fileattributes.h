#pragma once
#include <QString>

namespace Zun {

// Read-only: the file exists and the user may not write it.
bool fileIsReadOnly(const QString& path);
// Hidden: a name starting with ".".
bool fileIsHidden(const QString& path);

} // namespace Zun
