/*
 * Repeats write until the buffer is used up; on failure, part of the data may already be written.
 */
#include "platform/posix/posix_fd.h"

#include <cerrno>

namespace platform {

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace platform
