/*
 * Reads a file to its end in pieces of up to 64 KiB and accepts it only as valid UTF-8. The check
 * waits for the complete content because a character's bytes may be split between two pieces.
 */
#include "host/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/system_error.h"
#include "common/utf8.h"
#include "platform/posix/posix_fd.h"

namespace host {

Result<std::string> read_utf8_file(const std::string& path) {
  platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return fail(last_system_error_text());
  std::string content;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0) {
      // A signal arrived before any byte was read, so asking again loses nothing.
      if (errno == EINTR) continue;
      return fail(last_system_error_text());
    }
    if (count == 0) break;
    content.append(buffer, static_cast<std::size_t>(count));
  }
  if (!is_valid_utf8(content)) return fail("stream did not contain valid UTF-8");
  return content;
}

}  // namespace host
