/*
 * Creates, renames and deletes files and folders by path, returning the system's error text on
 * failure. Paths are put into long form before they reach Windows. Deleting a tree empties it
 * depth first and treats links as entries of their own, so nothing behind a link is touched.
 * Operations of several steps are not undone when a later step fails, except that a new file whose
 * content could not be written is deleted again.
 */
#include "platform/file_ops.h"

#include <windows.h>

#include "common/path_rules.h"
#include "platform/file_info.h"
#include "platform/win32/long_path.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace platform {
namespace {

using win32::long_path;

// Reads the thread's last error, so the Win32 call must be its direct argument, with no other call
// in between.
Result<void> checked(BOOL ok) {
  if (!ok) return fail(win32::last_error_text());
  return {};
}

// Deletes what is below the folder `path`; links met are removed as links (a folder link is an
// empty-looking folder entry whose RemoveDirectoryW removes only the link).
Result<void> remove_contents(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    // A drive's root has no "." entry, so an empty one matches nothing at all; that counts as
    // already emptied.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return {};
    return fail(win32::last_error_text());
  }
  Result<void> outcome;
  do {
    const std::wstring name = found.cFileName;
    // In a do-while, continue goes on to the condition, so the search still advances.
    if (name == L"." || name == L"..") continue;
    const std::wstring child = path + L"\\" + name;
    const DWORD attributes = found.dwFileAttributes;
    // Windows refuses to delete read-only items. The result is not checked here, because the
    // deletion below reports what still stands in the way.
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(child.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      // RemoveDirectoryW takes only empty folders, so the child is emptied first. Each level keeps
      // its own search open meanwhile, one handle per level of depth.
      outcome = remove_contents(child);
      if (outcome) outcome = checked(RemoveDirectoryW(child.c_str()));
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      outcome = checked(RemoveDirectoryW(child.c_str()));
    } else {
      outcome = checked(DeleteFileW(child.c_str()));
    }
  } while (outcome && FindNextFileW(search, &found));
  // Reached after success and failure alike. The first failure ends the loop, and what was deleted
  // before it stays deleted.
  FindClose(search);
  return outcome;
}

}  // namespace

Result<void> create_folders(const std::string& path) {
  const std::wstring wide = long_path(path);
  // An existing folder ends the climb. For C:\a\b\c where only C:\a exists, the calls go up to
  // C:\a, then b is made, then c.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {};
    return fail(win32::error_text(ERROR_ALREADY_EXISTS));
  }
  if (auto above = common::path_rules::parent(path)) {
    if (auto made = create_folders(*above); !made) return made;
  }
  if (!CreateDirectoryW(wide.c_str(), nullptr)) {
    // Saved at once, since the next call may overwrite it. If someone else made the folder after
    // the check above, the goal is reached and that counts as success.
    const DWORD error = GetLastError();
    const DWORD now = GetFileAttributesW(wide.c_str());
    if (error != ERROR_ALREADY_EXISTS || now == INVALID_FILE_ATTRIBUTES || !(now & FILE_ATTRIBUTE_DIRECTORY)) {
      return fail(win32::error_text(error));
    }
  }
  return {};
}

Result<bool> create_new_file(const std::string& path, std::string_view content) {
  // CREATE_NEW checks and creates in one step, so of two callers racing for a name only one gets
  // true. A taken name yields false, not an error.
  win32::UniqueHandle file(CreateFileW(long_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return false;
    return fail(win32::error_text(error));
  }
  DWORD written = 0;
  if (!WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) ||
      written != content.size()) {
    // What a full disk refuses is taken back, so that no empty or cut entry stays at the name.
    const std::string cause = win32::last_error_text();
    // The handle does not share deletion, so DeleteFileW would fail while it is open.
    file.reset();
    DeleteFileW(long_path(path).c_str());
    return fail(cause);
  }
  return true;
}

// Replaces a file at the target but refuses a different folder. A failed lookup of the target does
// not stop the rename, as a free name is the usual case.
Result<void> rename_item(const std::string& from, const std::string& to) {
  const auto target = query_file_info(to, Links::DontFollow);
  if (target && target->kind == FileKind::Directory) {
    const auto source = query_file_info(from, Links::DontFollow);
    // Renaming a folder onto itself (a change of case) is allowed; replacing a folder never is.
    if (!source || source->id != target->id) return fail(win32::error_text(ERROR_ALREADY_EXISTS));
  }
  return checked(MoveFileExW(long_path(from).c_str(), long_path(to).c_str(), MOVEFILE_REPLACE_EXISTING));
}

// NTFS and FAT take 255 UTF-16 units; as bytes of UTF-8 that is at least 255.
std::size_t longest_name_in(const std::string&) { return 255; }

Result<void> rename_no_replace(const std::string& from, const std::string& to) {
  // Without flags the move fails if the target exists, and it cannot cross volumes, as copying is
  // not allowed.
  return checked(MoveFileExW(long_path(from).c_str(), long_path(to).c_str(), 0));
}

Result<void> remove_file(const std::string& path) {
  const std::wstring wide = long_path(path);
  // The failure value has every bit set, so it must be ruled out before attributes are tested. A
  // missing item then gets its error from DeleteFileW.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // A link to a folder is a folder entry; removing it removes the link alone.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return checked(RemoveDirectoryW(wide.c_str()));
  }
  return checked(DeleteFileW(wide.c_str()));
}

Result<void> remove_tree(const std::string& path) {
  const std::wstring wide = long_path(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return fail(win32::last_error_text());
  // Files and links go to remove_file; listing a folder link's contents here would delete what is
  // in its target.
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return remove_file(path);
  // On failure the folder stays, possibly with part of its contents gone.
  if (auto emptied = remove_contents(wide); !emptied) return emptied;
  return checked(RemoveDirectoryW(wide.c_str()));
}

}  // namespace platform
