#include "platform/atomic_file.h"

#include <windows.h>

#include <atomic>

#include "common/path_rules.h"
#include "platform/win32/long_path.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_error.h"

namespace platform {
namespace {

// A link is kept and its target replaced, so that a user's linked-in store stays linked.
std::wstring replaced_file(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  win32::UniqueHandle target(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target.valid()) return path;
  wchar_t resolved[32768];
  const DWORD length = GetFinalPathNameByHandleW(target.get(), resolved, 32768, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= 32768) return path;
  return std::wstring(resolved, length);
}

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), wanted, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

Result<void> write_file_atomically(const std::string& requested_path, std::string_view bytes) {
  const std::wstring path = replaced_file(win32::long_path(requested_path));
  // The clock's steps are coarse: the count keeps this process's overlapping writes apart.
  static std::atomic<unsigned long> writes{0};
  const std::wstring temporary = path + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++writes);
  // Not shared for writing, and never an existing file: no other writer can be mixed in.
  win32::UniqueHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr));
  if (!file.valid()) return fail(win32::last_error_text());
  const auto give_up = [&](DWORD code) {
    file.reset();
    DeleteFileW(temporary.c_str());
    return fail(win32::error_text(code));
  };
  if (!write_all(file.get(), bytes)) return give_up(GetLastError());
  if (!FlushFileBuffers(file.get())) return give_up(GetLastError());
  file.reset();
  // The hidden mark served while the file was incomplete; the store itself is a plain file.
  SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  // A file another rename is replacing this moment refuses access for that moment: a few retries.
  constexpr int kMoveAttempts = 20;
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    const DWORD code = GetLastError();
    if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == kMoveAttempts)
      return give_up(code);
    Sleep(10);
  }
}

}  // namespace platform
