/*
 * Reads files in two ways: read_file returns up to max_bytes of a path's content as one string,
 * and open_regular_file hands back a binary stdio stream on a disk file. Both turn the path into
 * its long form, refuse a folder by its attributes and then open the file shared. Failures come
 * back as error results carrying a text.
 */
#include "platform/file_read.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>

#include "platform/win32/long_path.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_error.h"

namespace platform {

Result<std::string> read_file(const std::string& path, std::uint64_t max_bytes) {
  const std::wstring wide = win32::long_path(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // Without backup semantics CreateFileW answers a folder with access denied, so folders are
  // caught first. Where the attributes cannot be read, the open below supplies the error.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return fail(win32::error_text(ERROR_DIRECTORY));
  }
  // Shared with writers and deleters: reading never stands in another program's way.
  const win32::UniqueHandle file(CreateFileW(wide.c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return fail(win32::last_error_text());
  std::string bytes;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.get(), &size)) {
    // Only a hint: the file may grow or shrink while it is read, and the loop alone decides what
    // is returned.
    bytes.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(max_bytes, static_cast<std::uint64_t>(size.QuadPart))));
  }
  constexpr DWORD chunk_size = 1 << 16;
  std::string chunk(chunk_size, '\0');
  while (bytes.size() < max_bytes) {
    // The last read is cut to what is left: with max_bytes 100000, full reads ask for 65536 and
    // then 34464 bytes. Longer content is truncated without an error.
    const auto wanted = static_cast<DWORD>(std::min<std::uint64_t>(chunk_size, max_bytes - bytes.size()));
    DWORD count = 0;
    if (!ReadFile(file.get(), chunk.data(), wanted, &count, nullptr)) {
      // A pipe whose writer is gone has simply ended.
      if (GetLastError() == ERROR_BROKEN_PIPE) break;
      return fail(win32::last_error_text());
    }
    if (count == 0) break;
    bytes.append(chunk.data(), count);
  }
  return bytes;
}

Result<ReadStream> open_regular_file(const std::string& path) {
  const std::wstring wide = win32::long_path(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return fail(win32::error_text(ERROR_DIRECTORY));
  }
  win32::UniqueHandle file(CreateFileW(wide.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return fail(win32::last_error_text());
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return fail(kNotARegularFile);
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) return fail(win32::error_text(ERROR_TOO_MANY_OPEN_FILES));
  // The descriptor owns the handle from here on; keeping it in `file` too would close it twice.
  file.release();
  std::FILE* stream = _fdopen(descriptor, "rb");
  if (stream == nullptr) {
    _close(descriptor);
    return fail(win32::error_text(ERROR_NOT_ENOUGH_MEMORY));
  }
  return ReadStream(stream);
}

}  // namespace platform
