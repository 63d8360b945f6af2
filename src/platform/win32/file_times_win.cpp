/*
 * Sets an item's access and write times to one moment, leaving its creation time alone; the path
 * overload opens a handle and passes it on.
 */
#include "platform/win32/file_times.h"

#include "platform/win32/file_attributes.h"
#include "platform/win32/unique_handle.h"

namespace platform::file_times {

bool set_modified(HANDLE item, std::chrono::system_clock::time_point modified) {
  const FILETIME at = win32::to_filetime(modified);
  return SetFileTime(item, nullptr, &at, &at) != 0;
}

bool set_modified(const std::wstring& path, std::chrono::system_clock::time_point modified) {
  // Backup semantics lets folders be opened too; the reparse flag opens a link itself.
  const win32::UniqueHandle item(
      CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return item.valid() && set_modified(item.get(), modified);
}

}  // namespace platform::file_times
