#pragma once
// Writing to a file descriptor until everything is written.
#include <QtGlobal>

namespace Zun {

// Writes all `size` bytes (retrying interrupted and partial writes); 0, or the errno of
// the write that failed.
int writeAllToFd(int fd, const char* data, qsizetype size);

} // namespace Zun
