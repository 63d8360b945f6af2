/*
 * Appends bytes to a file, made for its owner alone when missing, and answers the size it then
 * has.
 */
#include "platform/file_append.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "common/system_error.h"
#include "platform/posix/posix_fd.h"

namespace platform {

Result<std::uint64_t> append_to_file(const std::string& path, std::string_view bytes) {
  const UniqueFd file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (!file.valid()) return fail(common::last_system_error_text());
  if (!write_all(file.get(), bytes.data(), bytes.size())) return fail(common::last_system_error_text());
  struct stat info {};
  // Asked of the descriptor, so a rename of the path meanwhile does not matter.
  if (::fstat(file.get(), &info) != 0) return fail(common::last_system_error_text());
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace platform
