#pragma once
// The one source of system error texts shown to the user, so that a failed save and a
// failed hand-over word the same error the same way.
#include <QString>

namespace Zun {

// The system's own description of an errno value, in the user's locale (the C library's
// message catalogue for LC_MESSAGES). Safe on any thread.
QString systemErrorText(int errnum);

} // namespace Zun
