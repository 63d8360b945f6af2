/*
 * Maps a folder's mode onto a single Windows attribute, read-only: read returns that bit, and
 * apply writes it back while keeping the other attributes. make creates a folder together with
 * missing parents, and tells a new folder from one already there and from something else in its
 * place.
 */
#include "platform/folder_mode.h"

#include <windows.h>

#include "common/path_rules.h"
#include "platform/file_ops.h"
#include "platform/win32/long_path.h"
#include "platform/win32/win32_error.h"

namespace platform::folder_mode {

Result<Mode> read(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::long_path(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return fail(win32::last_error_text());
  return Mode{attributes & FILE_ATTRIBUTE_READONLY};
}

bool owner_only(const Mode&) { return false; }

// What is made takes the access list its parent hands down.
Result<Made> make(const std::string& path, bool) {
  const std::wstring wide = win32::long_path(path);
  BOOL made = CreateDirectoryW(wide.c_str(), nullptr);
  // Parents are made only once the first try reports a missing path; the folder itself is then
  // tried a second time.
  if (!made && GetLastError() == ERROR_PATH_NOT_FOUND) {
    if (const auto parent = common::path_rules::parent(path)) {
      if (auto above = create_folders(*parent); !above) return fail(above.error());
      made = CreateDirectoryW(wide.c_str(), nullptr);
    }
  }
  if (made) return Made::New;
  const DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS) return fail(win32::error_text(error));
  const DWORD there = GetFileAttributesW(wide.c_str());
  return there != INVALID_FILE_ATTRIBUTES && (there & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Made::FolderThere
                                                                                     : Made::OtherThere;
}

Result<void> apply(const std::string& path, const Mode& mode) {
  const std::wstring wide = win32::long_path(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return fail(win32::last_error_text());
  // Only the read-only bit comes from `mode`: attributes 0x21 with mode bits 0 give 0x20. Equal
  // values skip the write.
  const DWORD wanted =
      (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) | (mode.bits & FILE_ATTRIBUTE_READONLY);
  if (wanted != attributes && !SetFileAttributesW(wide.c_str(), wanted)) return fail(win32::last_error_text());
  return {};
}

}  // namespace platform::folder_mode
