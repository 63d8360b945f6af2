// Windows has no calls relative to an open folder, so each folder on the way is opened by its
// path without following a link there, and held open without sharing deletion: while held it
// cannot be renamed, removed or swapped for a link, so the path stays the folder that was
// checked. The file is written under a hidden name and renamed into place through its own
// handle.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/confined_folder_system.h"
#include "platform/win32/file_attributes.h"
#include "platform/win32/file_times.h"
#include "platform/win32/folder_handle.h"
#include "platform/win32/instance_pipe.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace platform::confined_folder {

struct Handle {
  win32::UniqueHandle handle;
  std::wstring path;
  // The folders above, held so that none of them is renamed meanwhile.
  std::vector<win32::UniqueHandle> above;
};

void HandleRelease::operator()(Handle* handle) const noexcept { delete handle; }

namespace system {
namespace {

// Others may read and write below a held folder, but not move or delete it.
constexpr DWORD share_held = FILE_SHARE_READ | FILE_SHARE_WRITE;

bool blocked(DWORD code) { return code == ERROR_CANT_RESOLVE_FILENAME || code == ERROR_DIRECTORY; }

bool missing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

std::wstring child_path(const Handle& folder, const std::string& name) {
  return folder.path + L"\\" + win32::to_wide(name);
}

Result<HandlePtr> open_following(std::wstring path) {
  auto folder = win32::open_folder(path, false, share_held);
  if (!folder) return fail(win32::error_text(folder.error()));
  return HandlePtr(new Handle{std::move(folder->handle), std::move(path), {}});
}

}  // namespace

Result<HandlePtr> open_root(const std::string& path) { return open_following(win32::long_path(path)); }

Result<HandlePtr> duplicate(const Handle& folder) { return open_following(folder.path); }

// A separator, "..", or a stream's ":" would lead elsewhere than into a sub-folder.
bool plain_name(const std::string& name) { return win32::is_plain_name(name); }

Result<Entry> enter(Handle& folder, const std::string& name) {
  const std::wstring path = child_path(folder, name);
  auto next = win32::open_folder(path, true, share_held);
  if (!next) {
    if (missing(next.error())) return Entry::Missing;
    if (blocked(next.error())) return Entry::Blocked;
    return fail(win32::error_text(next.error()));
  }
  folder.above.push_back(std::move(folder.handle));
  folder.handle = std::move(next->handle);
  folder.path = path;
  return Entry::Entered;
}

// What is made inherits the folder's access list: below the user's own temporary folder, that
// is the user's alone.
Result<bool> make_folder(const Handle& folder, const std::string& name, Access) {
  if (CreateDirectoryW(child_path(folder, name).c_str(), nullptr)) return true;
  if (GetLastError() != ERROR_ALREADY_EXISTS) return fail(win32::last_error_text());
  return false;
}

Result<LinkMade> make_link(const Handle& folder, const std::string& name, const std::string& target) {
  std::wstring text = win32::to_wide(target);
  std::replace(text.begin(), text.end(), L'/', L'\\');
  // Windows tells links to folders from links to files; a target not there yet is taken as a file.
  const DWORD target_attributes = GetFileAttributesW((folder.path + L"\\" + text).c_str());
  DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (target_attributes != INVALID_FILE_ATTRIBUTES && (target_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  }
  if (CreateSymbolicLinkW(child_path(folder, name).c_str(), text.c_str(), flags)) {
    return LinkMade::Made;
  }
  const DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return LinkMade::InTheWay;
  // Without developer mode or the privilege, or on a file system without links.
  if (code == ERROR_PRIVILEGE_NOT_HELD || code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED ||
      code == ERROR_INVALID_PARAMETER) {
    return LinkMade::NotPermitted;
  }
  return fail(win32::error_text(code));
}

Result<std::optional<HandlePtr>> create_new_file(const Handle& folder, const std::string& name, Access,
                                                 std::optional<unsigned>) {
  const std::wstring path = child_path(folder, name);
  // A new file only, never through a link: a name taken by anything is tried again.
  win32::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid() && GetLastError() == ERROR_FILE_EXISTS) return std::optional<HandlePtr>();
  if (!file.valid()) return fail(win32::last_error_text());
  return std::optional<HandlePtr>(HandlePtr(new Handle{std::move(file), path, {}}));
}

Result<bool> remove_empty_file(const Handle& folder, const std::string& name) {
  const std::wstring path = child_path(folder, name);
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info)) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return false;
    return fail(win32::error_text(code));
  }
  constexpr DWORD not_a_plain_file = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  if ((info.dwFileAttributes & not_a_plain_file) != 0 || info.nFileSizeLow != 0 || info.nFileSizeHigh != 0)
    return false;
  if (!DeleteFileW(path.c_str())) return fail(win32::last_error_text());
  return true;
}

// A file system without dates (or one that refuses them) keeps its own: what was written stays
// as good as it is. A folder is held for listing only, so it is dated through a handle of its own.
std::optional<std::chrono::system_clock::time_point> modified_of(const Handle& folder) {
  FILETIME written{};
  if (!GetFileTime(folder.handle.get(), nullptr, nullptr, &written)) return std::nullopt;
  return win32::to_time_point(win32::to_file_time(written));
}

void set_modified(Handle& item, std::chrono::system_clock::time_point modified) {
  if (!file_times::set_modified(item.handle.get(), modified)) file_times::set_modified(item.path, modified);
}

void set_link_modified(const Handle& folder, const std::string& name, std::chrono::system_clock::time_point modified) {
  file_times::set_modified(child_path(folder, name), modified);
}

// Folders here have no read, write and run bits; what may enter them is their access list's.
void narrow_permissions(Handle&, unsigned) {}

Result<std::size_t> write_some(Handle& file, const char* data, std::size_t size) {
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  DWORD written = 0;
  if (!WriteFile(file.handle.get(), data, wanted, &written, nullptr)) return fail(win32::last_error_text());
  if (written == 0) return fail(win32::error_text(ERROR_WRITE_FAULT));
  return std::size_t{written};
}

Result<Placed> place(const Handle& folder, Handle& file, const std::string&, const std::string& name) {
  const HANDLE handle = file.handle.get();
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
  }
  // By the full path: the held folders keep it naming the folder that was checked.
  const std::wstring target = child_path(folder, name);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, target.data(), rename->FileNameLength);
  if (SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) return Placed::New;
  if (const DWORD code = GetLastError(); code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) {
    return fail(win32::error_text(code));
  }
  rename->ReplaceIfExists = TRUE;
  if (!SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
    return fail(win32::last_error_text());
  }
  return Placed::ReplacedAnother;
}

void discard(const Handle&, HandlePtr file, const std::string&) {
  // Deleted through its own handle: nothing else can be deleted in its place.
  FILE_DISPOSITION_INFO dispose{TRUE};
  SetFileInformationByHandle(file->handle.get(), FileDispositionInfo, &dispose, sizeof dispose);
}

namespace {

// Frees what the security calls hand back with LocalFree.
struct LocalRelease {
  void operator()(void* memory) const noexcept { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalRelease>;

std::optional<std::wstring> sid_text(PSID sid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return std::nullopt;
  LocalMemory owned(text);
  return std::wstring(text);
}

// Everyone, Users and Authenticated Users: the accounts that stand for "others".
bool stands_for_others(PSID sid) {
  const auto text = sid_text(sid);
  return text && (*text == L"S-1-1-0" || *text == L"S-1-5-32-545" || *text == L"S-1-5-11");
}

// Any right to change the folder or what is in it.
constexpr ACCESS_MASK kChanging = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                  FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// The rule's answer on the folder `path`, held open by the caller, before any repair: its owner
// is the process's user, and no entry of its access list lets the others change it.
std::optional<std::string> objection_of(const std::wstring& path, PrivateRule rule) {
  PSID owner = nullptr;
  PACL access = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD read =
      GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                            &owner, nullptr, &access, nullptr, &descriptor);
  if (read != ERROR_SUCCESS) return "cannot be looked at: " + win32::error_text(read);
  LocalMemory owned(descriptor);
  const auto user = win32::current_user_sid();
  if (!user) return "cannot be looked at: " + win32::last_error_text();
  if (owner == nullptr || sid_text(owner) != *user) return std::string("belongs to another account");
  if (rule != PrivateRule::RefuseOpen) return std::nullopt;
  if (access == nullptr) return std::string("is open to changes by other accounts");
  for (DWORD i = 0; i < access->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(access, i, &entry)) continue;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    if ((allowed->Mask & kChanging) != 0 && stands_for_others(&allowed->SidStart)) {
      return std::string("is open to changes by other accounts");
    }
  }
  return std::nullopt;
}

// Gives `path` an access list of its own, not inherited, for the user, the system and the
// administrators alone; what is made below inherits it.
std::optional<std::string> close_to_others(const std::wstring& path) {
  const auto user = win32::current_user_sid();
  if (!user) return "cannot be closed to other accounts: " + win32::last_error_text();
  const std::wstring sddl = L"D:P(A;OICI;FA;;;" + *user + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return "cannot be closed to other accounts: " + win32::last_error_text();
  }
  LocalMemory owned(descriptor);
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL access = nullptr;
  GetSecurityDescriptorDacl(descriptor, &present, &access, &defaulted);
  const DWORD set = SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                          nullptr, access, nullptr);
  if (set != ERROR_SUCCESS) return "cannot be closed to other accounts: " + win32::error_text(set);
  return std::nullopt;
}

}  // namespace

// Held open, the folder is the one its path names while it is looked at and closed.
std::optional<std::string> private_objection(const Handle& folder, PrivateRule rule) {
  if (auto why = objection_of(folder.path, rule)) return why;
  if (rule == PrivateRule::RepairOpen && objection_of(folder.path, PrivateRule::RefuseOpen))
    return close_to_others(folder.path);
  return std::nullopt;
}

// The folder's access list, inherited from the user's profile, keeps other accounts out of
// the way to it as well.
std::optional<std::string> way_not_private(const std::string&) { return std::nullopt; }

}  // namespace system

std::optional<std::string> private_folder_objection(const std::string& path, PrivateRule rule) {
  const std::wstring wide = win32::long_path(path);
  auto folder = win32::open_folder(wide, true, system::share_held);
  if (!folder) {
    if (system::blocked(folder.error())) return std::string("is a link or something other than a folder");
    return "cannot be looked at: " + win32::error_text(folder.error());
  }
  return system::private_objection(Handle{std::move(folder->handle), wide, {}}, rule);
}

}  // namespace platform::confined_folder
