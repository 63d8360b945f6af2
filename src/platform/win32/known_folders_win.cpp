/*
 * Resolves the user's standard folders and the temporary folder to UTF-8 paths, asking the shell
 * for the former and GetTempPathW for the latter.
 */
#include "platform/known_folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/win32/wide_text.h"

namespace platform::known_folders {
namespace {

const KNOWNFOLDERID& id_of(Folder folder) {
  switch (folder) {
    case Folder::RoamingAppData: return FOLDERID_RoamingAppData;
    case Folder::Profile: return FOLDERID_Profile;
    case Folder::Desktop: return FOLDERID_Desktop;
    case Folder::Downloads: return FOLDERID_Downloads;
    case Folder::Documents: return FOLDERID_Documents;
    case Folder::Pictures: return FOLDERID_Pictures;
    case Folder::Videos: return FOLDERID_Videos;
    case Folder::Music: return FOLDERID_Music;
    case Folder::Programs: return FOLDERID_Programs;
  }
  // Reached only by a value that matches no case above.
  return FOLDERID_Profile;
}

}  // namespace

std::optional<std::string> path_of(Folder folder) {
  wchar_t* path = nullptr;
  // KF_FLAG_DONT_VERIFY: resolving a folder must not create it.
  const HRESULT result = SHGetKnownFolderPath(id_of(folder), KF_FLAG_DONT_VERIFY, nullptr, &path);
  std::optional<std::string> resolved;
  if (SUCCEEDED(result) && path != nullptr && path[0] != L'\0') resolved = win32::to_utf8(path);
  // The shell's buffer must be freed even after a failure, and a null pointer is accepted; the
  // text is already copied into `resolved`.
  CoTaskMemFree(path);
  return resolved;
}

std::string temp_dir() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
  // A length of 0 means failure and gives an empty path. "C:\Temp\" loses its separator below,
  // while "C:\", three characters long, keeps it, since "C:" alone means the drive's current
  // folder.
  std::wstring path(buffer, length);
  // GetTempPathW ends with a separator; the drive root keeps it.
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return length > 0 ? win32::to_utf8(path) : "C:\\Windows\\Temp";
}

std::optional<std::string> own_temp_dir() { return temp_dir(); }

}  // namespace platform::known_folders
