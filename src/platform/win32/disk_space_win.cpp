/*
 * Reports how many bytes the calling user can still write at a folder's location, by asking
 * Windows about its path.
 */
#include <windows.h>

#include "platform/disk_space.h"
#include "platform/win32/long_path.h"
#include "platform/win32/win32_error.h"

namespace platform::disk_space {

Result<std::uint64_t> available(const std::string& path) {
  std::wstring folder = win32::long_path(path);
  // Windows wants a share's name to end in a backslash here; an empty path stays empty, since a
  // lone backslash would mean a root folder.
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  // The bytes this user may use, quotas included.
  ULARGE_INTEGER for_caller{};
  if (!GetDiskFreeSpaceExW(folder.c_str(), &for_caller, nullptr, nullptr)) return fail(win32::last_error_text());
  return static_cast<std::uint64_t>(for_caller.QuadPart);
}

}  // namespace platform::disk_space
