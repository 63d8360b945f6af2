#include "platform/file_info.h"

#include <windows.h>

#include "platform/win32/file_attributes.h"
#include "platform/win32/long_path.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_error.h"

namespace platform {
namespace {

// The item's own kind from its directory entry, which carries the reparse tag. The handle's
// record alone does not do: Wine leaves the reparse attribute out of it.
FileKind own_kind(const std::wstring& path, DWORD record_attributes) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return win32::kind_of(record_attributes, 0);
  FindClose(search);
  const DWORD attributes = record_attributes | (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  return win32::kind_of(attributes, (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? found.dwReserved0 : 0);
}

}  // namespace

Result<FileInfo> query_file_info(const std::string& path, Links links) {
  if (path.empty()) return fail(win32::error_text(ERROR_FILE_NOT_FOUND));
  const std::wstring wide = win32::long_path(path);
  // Backup semantics open folders too; opening reads nothing, so no access is asked for.
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (links == Links::DontFollow) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  const win32::UniqueHandle item(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, flags, nullptr));
  if (!item.valid()) return fail(win32::last_error_text());
  BY_HANDLE_FILE_INFORMATION record{};
  if (!GetFileInformationByHandle(item.get(), &record)) return fail(win32::last_error_text());

  FileInfo info;
  info.kind = links == Links::DontFollow
                  ? own_kind(wide, record.dwFileAttributes)
                  : win32::kind_of(record.dwFileAttributes & ~DWORD{FILE_ATTRIBUTE_REPARSE_POINT}, 0);
  if (info.kind == FileKind::File) {
    info.size = static_cast<std::uint64_t>(record.nFileSizeHigh) << 32 | record.nFileSizeLow;
  }
  info.modified = win32::to_time_point(record.ftLastWriteTime);
  info.created = win32::to_time_point(record.ftCreationTime);
  info.readonly = (record.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  info.hidden = (record.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  info.id = FileId{record.dwVolumeSerialNumber,
                   static_cast<std::uint64_t>(record.nFileIndexHigh) << 32 | record.nFileIndexLow};
  return info;
}

bool path_exists(const std::string& path) { return query_file_info(path, Links::Follow).has_value(); }

bool is_folder(const std::string& path) {
  const auto info = query_file_info(path, Links::Follow);
  return info && info->kind == FileKind::Directory;
}

}  // namespace platform
