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
  const auto entry = win32::entry_attributes(path);
  if (!entry) return win32::kind_of(record_attributes, 0);
  return win32::kind_of(record_attributes | (entry->attributes & FILE_ATTRIBUTE_REPARSE_POINT), entry->reparse_tag);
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

  const FileKind kind = links == Links::DontFollow
                            ? own_kind(wide, record.dwFileAttributes)
                            : win32::kind_of(record.dwFileAttributes & ~DWORD{FILE_ATTRIBUTE_REPARSE_POINT}, 0);
  return win32::info_of_record(record, kind);
}

bool path_exists(const std::string& path) { return query_file_info(path, Links::Follow).has_value(); }

bool is_folder(const std::string& path) {
  const auto info = query_file_info(path, Links::Follow);
  return info && info->kind == FileKind::Directory;
}

}  // namespace platform
