/*
 * Tells whether a path names nothing, an item, or a reparse point that leads somewhere else. The
 * attributes alone settle the first two cases; a handle is opened just for a reparse point, and
 * the final path the system gives for it is turned back into the form a user writes.
 */
#include <windows.h>

#include "platform/link_reading.h"
#include "platform/win32/long_path.h"
#include "platform/win32/unique_handle.h"

namespace platform {

NameAt name_at(const std::string& path) {
  const std::wstring wide = win32::long_path(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {NameAt::What::Nothing, {}};
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return {NameAt::What::Item, {}};
  // A link or junction: where the system takes it, as one absolute path.
  win32::UniqueHandle reached(CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // A link whose target is gone or cannot be opened is answered as Nothing, like a missing path.
  if (!reached.valid()) return {NameAt::What::Nothing, {}};
  std::wstring final_path(32768, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(reached.get(), final_path.data(),
                                                 static_cast<DWORD>(final_path.size()), FILE_NAME_NORMALIZED);
  // On success the length leaves out the ending NUL and so stays below the buffer size; a length
  // at or above it means the path did not fit.
  if (length == 0 || length >= final_path.size()) return {NameAt::What::Nothing, {}};
  final_path.resize(length);
  return {NameAt::What::Link, win32::user_path(final_path)};
}

}  // namespace platform
