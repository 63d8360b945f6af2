/*
 * Finds the running program's path through the /proc/self/exe link; readlink writes no terminator,
 * so its answer sets the string's length.
 */
#include "platform/executable.h"

#include <unistd.h>

#include <climits>

#include "common/system_error.h"

namespace platform::executable {

Result<std::string> current_exe_path() {
  std::string path(PATH_MAX, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length < 0) return fail(common::last_system_error_text());
  path.resize(static_cast<std::size_t>(length));
  return path;
}

}  // namespace platform::executable
