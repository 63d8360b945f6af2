/*
 * Hands files, folders and other targets to the Windows shell to be opened, offered to a chosen
 * program or shown selected in their folder. Paths are checked on disk first where the function
 * expects an existing item, so that a missing one fails with the system's text. Calls that reach
 * the shell hold a COM session on the calling thread until they return.
 */
#include "platform/desktop.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/win32/com_session.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace platform::desktop {
namespace {

// Asks the shell to carry out `verb` on `target`; fails with the system's text, which is set
// for a missing file (2, 3) and a file type without a program (1155).
Result<void> shell_execute(const wchar_t* verb, const std::string& target, ULONG extra_flags = 0) {
  const win32::ComSession com;
  const std::wstring file = win32::to_wide(target);
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof request;
  // The COM session ends on return, so the shell must finish the launch before that; its error
  // boxes are held back because the caller gets the text.
  request.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | extra_flags;
  request.lpVerb = verb;
  request.lpFile = file.c_str();
  request.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&request)) return fail(win32::last_error_text());
  return {};
}

}  // namespace

Result<void> open_folder(const std::string& dir) {
  const DWORD attributes = GetFileAttributesW(win32::to_wide(dir).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return fail(win32::last_error_text());
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return fail(win32::error_text(ERROR_DIRECTORY));
  return shell_execute(L"explore", dir);
}

// Explorer opens folders on every Windows desktop.
bool has_folder_opener() { return true; }

// A null verb means the file type's default one. Nothing is looked up on disk first, so the target
// need not be a path.
Result<void> open_default(const std::string& target) { return shell_execute(nullptr, target); }

Result<void> open_item(const std::string& path) {
  if (GetFileAttributesW(win32::to_wide(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
    return fail(win32::last_error_text());
  }
  return shell_execute(nullptr, path);
}

Result<void> open_with_chooser(const std::string& path) {
  if (GetFileAttributesW(win32::to_wide(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
    return fail(win32::last_error_text());
  }
  const win32::ComSession com;
  const std::wstring file = win32::to_wide(path);
  OPENASINFO request{};
  request.pcszFile = file.c_str();
  // The chosen program also opens the file, and the dialog may offer to keep that choice for the
  // type.
  request.oaifInFlags = OAIF_ALLOW_REGISTRATION | OAIF_EXEC;
  const HRESULT result = SHOpenWithDialog(nullptr, &request);
  if (FAILED(result)) return fail(win32::error_text(static_cast<unsigned long>(result)));
  return {};
}

Result<void> show_item_in_folder(const std::string& path) {
  const win32::ComSession com;
  const std::wstring wide = win32::to_wide(path);
  // This list is built from the text alone, without looking at the disk, hence the separate
  // attribute check.
  ITEMIDLIST* item = SHSimpleIDListFromPath(wide.c_str());
  if (item == nullptr || GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (item != nullptr) CoTaskMemFree(item);
    return fail(win32::error_text(ERROR_FILE_NOT_FOUND));
  }
  // With a count of zero, the list names the item to select, and its parent is the folder opened.
  const HRESULT result = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
  CoTaskMemFree(item);
  if (FAILED(result)) return fail(win32::error_text(static_cast<unsigned long>(result)));
  return {};
}

}  // namespace platform::desktop
