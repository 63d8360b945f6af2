/*
 * Adds bytes to the end of a file, making the file if it does not exist, and returns the file's
 * size afterwards, with one handle serving both the write and the size query.
 */
#include "platform/file_append.h"

#include <windows.h>

#include "platform/win32/long_path.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_error.h"

namespace platform {

Result<std::uint64_t> append_to_file(const std::string& path, std::string_view bytes) {
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write lands at the end, whoever else appends.
  const win32::UniqueHandle file(CreateFileW(win32::long_path(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return fail(win32::last_error_text());
  DWORD written = 0;
  // A short write counts as a failure too, but the bytes that did get in stay in the file.
  if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    return fail(win32::last_error_text());
  }
  LARGE_INTEGER size{};
  // Asked after the write, so the size can include what others appended in between.
  if (!GetFileSizeEx(file.get(), &size)) return fail(win32::last_error_text());
  return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace platform
