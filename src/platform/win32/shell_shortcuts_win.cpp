/*
 * Finds the places where Windows keeps shortcuts, lists their entries and gives a new icon to
 * shortcuts that lead to a given program. Listing and changing are separate steps: folders lead to
 * entry paths, and each path can then be tried as a shortcut, with other programs' shortcuts left
 * alone. A further function starts the system's tool for refreshing icons. Folders that cannot be
 * determined or listed are passed over, while COM errors are returned.
 */
#include "platform/shell_shortcuts.h"

#include <windows.h>
// The shell link object after <windows.h>, which it builds on.
#include <shlobj.h>

#include "common/path_rules.h"
#include "platform/known_folders.h"
#include "platform/win32/com_session.h"
#include "platform/win32/system_program.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace platform::shell_shortcuts {
namespace {

using win32::ComPtr;

constexpr const char* kStartMenuPrograms = "Microsoft\\Windows\\Start Menu\\Programs";
constexpr const char* kOwnStartMenuFolder = "Microsoft\\Windows\\Start Menu\\Programs\\Zemrath Tovimark";
constexpr const char* kTaskbarPins = "Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar";

// The variable's value, when it is set and valid Unicode.
std::optional<std::string> environment(const wchar_t* name) {
  // Without a buffer the call answers the size including the NUL, and 0 when the variable is not
  // set.
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  // A variable set to nothing has size 1 above and length 0 here, so it counts as not set. A
  // length at or above the size means it grew between the calls.
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  if (!win32::is_valid_utf16(value)) return std::nullopt;
  return win32::to_utf8(value);
}

Result<void> checked(HRESULT result) {
  if (FAILED(result)) return fail(win32::error_text(static_cast<unsigned long>(result)));
  return {};
}

// The same file by its full long name, letter case aside.
bool same_path(const std::wstring& a, const std::wstring& b) {
  // Makes the path absolute and then expands short names, so that C:\PROGRA~1\App can match
  // C:\Program Files\App. Each step keeps its input when it fails, as GetLongPathNameW does for a
  // file that does not exist.
  const auto canonical = [](const std::wstring& path) {
    wchar_t full[MAX_PATH];
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    std::wstring result = length > 0 && length < MAX_PATH ? std::wstring(full, length) : path;
    wchar_t long_name[MAX_PATH];
    const DWORD long_length = GetLongPathNameW(result.c_str(), long_name, MAX_PATH);
    return long_length > 0 && long_length < MAX_PATH ? std::wstring(long_name, long_length) : result;
  };
  const std::wstring first = canonical(a);
  const std::wstring second = canonical(b);
  // An ordinal comparison that ignores case, so the result does not depend on the user's language.
  return CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                              static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

// The folders are neither checked for existence nor searched below, and entries_of does not
// descend either, which is why the program's own menu folder is listed beside its parent.
std::vector<std::string> shortcut_folders() {
  std::vector<std::string> folders;
  using known_folders::Folder;
  if (auto roaming = known_folders::path_of(Folder::RoamingAppData)) {
    for (const char* below : {kStartMenuPrograms, kOwnStartMenuFolder, kTaskbarPins}) {
      folders.push_back(common::path_rules::join(*roaming, below));
    }
  }
  if (auto all_users = environment(L"ProgramData")) {
    for (const char* below : {kStartMenuPrograms, kOwnStartMenuFolder})
      folders.push_back(common::path_rules::join(*all_users, below));
  }
  if (auto desktop = known_folders::path_of(Folder::Desktop)) folders.push_back(*desktop);
  if (auto shared = environment(L"PUBLIC")) folders.push_back(common::path_rules::join(*shared, "Desktop"));
  return folders;
}

// Full paths of what lies directly in `folder`, subfolders included. A folder that cannot be
// listed gives an empty list, the same as one without entries.
std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> entries;
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = win32::to_wide(common::path_rules::join(folder, "*"));
  // The basic level leaves out the short 8.3 names, which are not used here.
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back(common::path_rules::join(folder, win32::to_utf8(name)));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

// Answers true once the new icon is saved and false when the shortcut has another target or none,
// in which case the file is not written. A file that cannot be loaded as a shortcut is a failure,
// not false.
Result<bool> set_icon_if_target(const std::string& path, const std::string& exe, const std::string& icon) {
  // Declared before the COM pointers so that it is destroyed after them; they must be released
  // while COM is still running.
  win32::ComSession com;
  IShellLinkW* created = nullptr;
  if (auto made = checked(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&created)));
      !made) {
    return fail(made.error());
  }
  ComPtr<IShellLinkW> link(created);
  IPersistFile* persist_raw = nullptr;
  HRESULT queried = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist_raw));
  // A success without a pointer is made an error, so that the calls below do not go through null.
  if (SUCCEEDED(queried) && persist_raw == nullptr) queried = E_POINTER;
  if (auto file = checked(queried); !file) return fail(file.error());
  ComPtr<IPersistFile> persist(persist_raw);
  const std::wstring wide_path = win32::to_wide(path);
  if (auto loaded = checked(persist->Load(wide_path.c_str(), STGM_READWRITE)); !loaded) return fail(loaded.error());
  // Only our own shortcuts: one whose target is another program keeps its icon.
  wchar_t target[MAX_PATH] = {};
  // A shortcut to something that is not a file can succeed here with an empty path, so the text is
  // tested as well as the result.
  if (FAILED(link->GetPath(target, MAX_PATH, nullptr, 0)) || target[0] == L'\0' ||
      !same_path(target, win32::to_wide(exe))) {
    return false;
  }
  // Index 0 picks the first icon in the file.
  if (auto set = checked(link->SetIconLocation(win32::to_wide(icon).c_str(), 0)); !set) return fail(set.error());
  // Until this call the new icon exists only in the loaded object, not in the shortcut file.
  if (auto saved = checked(persist->Save(wide_path.c_str(), TRUE)); !saved) return fail(saved.error());
  return true;
}

Result<void> refresh_icon_cache() {
  auto tool = win32::system_program("ie4uinit.exe");
  if (!tool) return fail(tool.error());
  return win32::start_program(*tool, {"-show"});
}

}  // namespace platform::shell_shortcuts
