#include <sys/statvfs.h>

#include "common/system_error.h"
#include "platform/disk_space.h"

namespace platform::disk_space {

Result<std::uint64_t> available(const std::string& path) {
  struct statvfs info {};
  if (statvfs(path.c_str(), &info) != 0) return fail(common::last_system_error_text());
  // The blocks left to users who are not the superuser.
  return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

}  // namespace platform::disk_space
