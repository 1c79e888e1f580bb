#include "platform/fdio.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace Zun {

int writeAllToFd(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        // Linux writes at most about 2 GiB at once.
        const ssize_t n = ::write(fd, data, size_t(std::min<qsizetype>(size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= n;
    }
    return 0;
}

} // namespace Zun
