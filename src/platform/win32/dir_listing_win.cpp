// A folder handle listed with GetFileInformationByHandleEx(FileIdBothDirectoryInfo): one call
// fills a buffer with many entries, each with its attributes, reparse tag, size, times and file
// id, so that a listing needs no call per entry. Measured under Wine on 10,000 files it is also
// faster than FindFirstFileExW's large fetch, which carries no file id.
#include "platform/dir_listing.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <unordered_map>

#include "platform/win32/file_attributes.h"
#include "platform/win32/folder_handle.h"
#include "platform/win32/instance_pipe.h"
#include "platform/win32/long_path.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace platform {
namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Result<BY_HANDLE_FILE_INFORMATION> record_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION record{};
  if (!GetFileInformationByHandle(handle, &record)) return fail(win32::last_error_text());
  return record;
}

FileInfo info_of_entry(const FILE_ID_BOTH_DIR_INFO& entry, DWORD volume) {
  // A reparse point's tag is where other entries keep their extended attributes' size.
  const DWORD tag = (entry.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? entry.EaSize : 0;
  FileInfo info;
  info.kind = win32::kind_of(entry.FileAttributes, tag);
  if (info.kind == FileKind::File) info.size = static_cast<std::uint64_t>(entry.EndOfFile.QuadPart);
  const auto to_filetime = [](const LARGE_INTEGER& time) {
    return FILETIME{time.LowPart, static_cast<DWORD>(time.HighPart)};
  };
  info.modified = win32::to_file_time(to_filetime(entry.LastWriteTime));
  info.created = win32::to_file_time(to_filetime(entry.CreationTime));
  info.readonly = (entry.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  info.hidden = (entry.FileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  info.id = FileId{volume, static_cast<std::uint64_t>(entry.FileId.QuadPart)};
  return info;
}

}  // namespace

struct Directory::State {
  win32::UniqueHandle handle;
  std::wstring path;  // long form, for the calls that take a path
  DWORD volume = 0;
  // Each entry's metadata as the last listing gave it.
  std::unordered_map<std::string, FileInfo> listed;

  Result<std::wstring> child_path(const std::string& name) const {
    if (!win32::is_plain_name(name)) return fail(win32::error_text(ERROR_INVALID_NAME));
    return path + L"\\" + win32::to_wide(name);
  }

  // Opens the folder at `folder_path`; a link there is followed unless `own_entry`.
  static Result<std::unique_ptr<State>> open(std::wstring folder_path, bool own_entry) {
    auto folder = win32::open_folder(folder_path, own_entry, share_all);
    if (!folder) return fail(win32::error_text(folder.error()));
    auto state = std::make_unique<State>();
    state->handle = std::move(folder->handle);
    state->path = std::move(folder_path);
    state->volume = folder->volume;
    return state;
  }
};

Directory::Directory(std::unique_ptr<State> state) : state_(std::move(state)) {}
Directory::Directory(Directory&&) noexcept = default;
Directory& Directory::operator=(Directory&&) noexcept = default;
Directory::~Directory() = default;

Result<Directory> Directory::open(const std::string& path) {
  if (path.empty()) return fail(win32::error_text(ERROR_PATH_NOT_FOUND));
  auto state = State::open(win32::long_path(path), false);
  if (!state) return fail(state.error());
  return Directory(std::move(*state));
}

Result<Directory> Directory::open_child(const std::string& name) const {
  auto path = state_->child_path(name);
  if (!path) return fail(path.error());
  auto state = State::open(std::move(*path), true);
  if (!state) return fail(state.error());
  return Directory(std::move(*state));
}

std::vector<DirEntryName> Directory::read_names() const {
  std::vector<DirEntryName> names;
  state_->listed.clear();
  // Wine answers a restarted listing from what the handle read the first time: a handle of
  // its own for each listing, opened through the held one, sees the folder as it is now.
  const win32::UniqueHandle fresh(
      ReOpenFile(state_->handle.get(), FILE_LIST_DIRECTORY | SYNCHRONIZE, share_all, FILE_FLAG_BACKUP_SEMANTICS));
  const HANDLE listed = fresh.valid() ? fresh.get() : state_->handle.get();
  // Entries are of variable length and start on 8-byte boundaries.
  alignas(8) char buffer[64 * 1024];
  // The restarting class reads from the start, also when the folder was read before.
  FILE_INFO_BY_HANDLE_CLASS next = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(listed, next, buffer, sizeof buffer)) {
    next = FileIdBothDirectoryInfo;
    for (std::size_t at = 0;;) {
      const auto& entry = *reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
      const std::wstring_view wide_name(entry.FileName, entry.FileNameLength / sizeof(wchar_t));
      if (wide_name != L"." && wide_name != L"..") {
        FileInfo info = info_of_entry(entry, state_->volume);
        names.push_back(DirEntryName{win32::name_to_utf8(wide_name), info.kind});
        state_->listed.insert_or_assign(names.back().name, info);
      }
      if (entry.NextEntryOffset == 0) break;
      at += entry.NextEntryOffset;
    }
  }
  return names;
}

Result<FileInfo> Directory::info_of(const std::string& name) const {
  if (const auto found = state_->listed.find(name); found != state_->listed.end()) return found->second;
  auto path = state_->child_path(name);
  if (!path) return fail(path.error());
  return query_file_info(win32::user_path(*path), Links::DontFollow);
}

std::vector<Result<FileInfo>> Directory::info_of_all(const std::vector<DirEntryName>& entries) const {
  // Answered from the listing: no call per entry, so no threads either.
  std::vector<Result<FileInfo>> infos;
  infos.reserve(entries.size());
  for (const auto& entry : entries) infos.push_back(info_of(entry.name));
  return infos;
}

Result<FileInfo> Directory::self_info() const {
  auto record = record_of(state_->handle.get());
  if (!record) return fail(record.error());
  return win32::info_of_record(*record, FileKind::Directory);
}

bool Directory::is_own(const std::string& name) const {
  auto path = state_->child_path(name);
  if (!path) return false;
  const win32::UniqueHandle entry(CreateFileW(path->c_str(), READ_CONTROL, share_all, nullptr, OPEN_EXISTING,
                                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry.valid()) return false;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(entry.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  wchar_t* owner_text = nullptr;
  const bool converted = owner != nullptr && ConvertSidToStringSidW(owner, &owner_text);
  const auto user = win32::current_user_sid();
  const bool own = converted && user && *user == owner_text;
  if (converted) LocalFree(owner_text);
  LocalFree(descriptor);
  return own;
}

// No volume is mounted on a folder here (MountPoints::read).
std::vector<std::string> Directory::mounted_entries(const MountPoints&) const { return {}; }

bool Directory::may_be_shared() const {
  wchar_t volume[MAX_PATH + 1] = {};
  if (!GetVolumePathNameW(state_->path.c_str(), volume, MAX_PATH)) return true;
  const UINT type = GetDriveTypeW(volume);
  return type != DRIVE_FIXED && type != DRIVE_RAMDISK;
}

Result<void> Directory::remove(const std::string& name, bool is_folder) const {
  auto path = state_->child_path(name);
  if (!path) return fail(path.error());
  // A link to a folder is a folder entry to Windows: it goes as an empty folder would, leaving
  // its target alone.
  const auto entry = win32::entry_attributes(*path);
  const bool folder_entry = is_folder || (entry && (entry->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  if (!(folder_entry ? RemoveDirectoryW(path->c_str()) : DeleteFileW(path->c_str()))) {
    return fail(win32::last_error_text());
  }
  return {};
}

}  // namespace platform
