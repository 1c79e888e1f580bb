#include "platform/systemerror.h"

#include <cstring>

namespace Zun {

QString systemErrorText(int errnum)
{
    // strerror() may share one buffer between threads (saves also run on workers); the
    // GNU strerror_r returns either our buffer or a static text.
    char buffer[256] = {};
#if defined(_WIN32)
    const char* text = ::strerror_s(buffer, sizeof buffer, errnum) == 0 ? buffer : "";
#elif defined(__GLIBC__) && defined(_GNU_SOURCE)
    const char* text = ::strerror_r(errnum, buffer, sizeof buffer);
#else
    const char* text = ::strerror_r(errnum, buffer, sizeof buffer) == 0 ? buffer : "";
#endif
    QString out = QString::fromLocal8Bit(text);
    if (out.isEmpty())
        out = QStringLiteral("errno %1").arg(errnum);
    return out;
}

} // namespace Zun
