#include "platform/win32/folder_handle.h"

#include "platform/win32/file_attributes.h"

namespace platform::win32 {

tl::expected<FolderHandle, DWORD> open_folder(const std::wstring& path, bool own_entry, DWORD share) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (own_entry ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  constexpr DWORD access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  UniqueHandle handle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr));
  if (!handle.valid()) return tl::unexpected(GetLastError());
  BY_HANDLE_FILE_INFORMATION record{};
  if (!GetFileInformationByHandle(handle.get(), &record)) return tl::unexpected(GetLastError());
  DWORD attributes = record.dwFileAttributes;
  DWORD tag = 0;
  if (own_entry) {
    // The handle answers for the entry it opened; Wine follows the link anyway and leaves the
    // mark out, so the entry in the parent's listing has the last word.
    FILE_ATTRIBUTE_TAG_INFO own{};
    if (GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &own, sizeof own)) {
      attributes |= own.FileAttributes;
      tag = own.ReparseTag;
    }
    if (!is_link(attributes, tag)) {
      if (const auto entry = entry_attributes(path)) {
        attributes |= entry->attributes & FILE_ATTRIBUTE_REPARSE_POINT;
        if (entry->reparse_tag != 0) tag = entry->reparse_tag;
      }
    }
  }
  if (is_link(attributes, tag)) return tl::unexpected(DWORD{ERROR_CANT_RESOLVE_FILENAME});
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return tl::unexpected(DWORD{ERROR_DIRECTORY});
  return FolderHandle{std::move(handle), record.dwVolumeSerialNumber};
}

}  // namespace platform::win32
