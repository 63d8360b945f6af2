// Windows has no calls relative to an open folder, so each folder on the way is opened by its
// path without following a link there, and held open without sharing deletion: while held it
// cannot be renamed, removed or swapped for a link, so the path stays the folder that was
// checked. The file is written under a hidden name and renamed into place through its own
// handle.
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/confined_folder.h"
#include "platform/temporary_name.h"
#include "platform/win32/folder_handle.h"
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

namespace {

// Others may read and write below a held folder, but not move or delete it.
constexpr DWORD share_held = FILE_SHARE_READ | FILE_SHARE_WRITE;

bool blocked(DWORD code) { return code == ERROR_CANT_RESOLVE_FILENAME || code == ERROR_DIRECTORY; }

bool missing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

tl::expected<win32::FolderHandle, DWORD> open_held(const std::wstring& path) {
  return win32::open_folder(path, true, share_held);
}

}  // namespace

PendingFile::PendingFile(std::unique_ptr<Handle> folder, std::unique_ptr<Handle> file, std::string temporary,
                         std::string name)
    : folder_(std::move(folder)), file_(std::move(file)), temporary_(std::move(temporary)), name_(std::move(name)) {}
PendingFile::PendingFile(PendingFile&&) noexcept = default;
PendingFile& PendingFile::operator=(PendingFile&&) noexcept = default;

PendingFile::~PendingFile() {
  if (!file_ || temporary_.empty()) return;
  // Deleted through its own handle: nothing else can be deleted in its place.
  FILE_DISPOSITION_INFO dispose{TRUE};
  SetFileInformationByHandle(file_->handle.get(), FileDispositionInfo, &dispose, sizeof dispose);
}

Result<void> PendingFile::write(const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file_->handle.get(), data, wanted, &written, nullptr)) return fail(win32::last_error_text());
    if (written == 0) return fail(win32::error_text(ERROR_WRITE_FAULT));
    data += written;
    size -= written;
  }
  return {};
}

Result<void> PendingFile::commit() {
  const HANDLE file = file_->handle.get();
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
  }
  // By the full path: the held folders keep it naming the folder that was checked.
  const std::wstring name = folder_->path + L"\\" + win32::to_wide(name_);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, name.data(), rename->FileNameLength);
  if (!SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
    return fail(win32::last_error_text());
  }
  temporary_.clear();
  file_->handle.reset();
  return {};
}

Folder::Folder(std::unique_ptr<Handle> root) : root_(std::move(root)) {}
Folder::Folder(Folder&&) noexcept = default;
Folder& Folder::operator=(Folder&&) noexcept = default;
Folder::~Folder() = default;

Result<Folder> Folder::open(const std::string& path) {
  std::wstring wide = win32::long_path(path);
  auto root = win32::open_folder(wide, false, share_held);
  if (!root) return fail(win32::error_text(root.error()));
  return Folder(std::make_unique<Handle>(Handle{std::move(root->handle), std::move(wide), {}}));
}

Result<std::optional<std::unique_ptr<Handle>>> Folder::descend(const std::vector<std::string>& parts,
                                                               std::size_t count) {
  auto current = std::make_unique<Handle>();
  current->path = root_->path;
  for (std::size_t i = 0; i < count; ++i) {
    // A separator, "..", or a stream's ":" would lead elsewhere than into a sub-folder.
    if (!win32::is_plain_name(parts[i])) return std::optional<std::unique_ptr<Handle>>();
    const std::wstring path = current->path + L"\\" + win32::to_wide(parts[i]);
    auto next = open_held(path);
    if (!next && missing(next.error())) {
      if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return fail(win32::last_error_text());
      }
      next = open_held(path);
    }
    if (!next) {
      if (blocked(next.error())) return std::optional<std::unique_ptr<Handle>>();
      return fail(win32::error_text(next.error()));
    }
    if (current->handle.valid()) current->above.push_back(std::move(current->handle));
    current->handle = std::move(next->handle);
    current->path = path;
  }
  if (!current->handle.valid()) {
    // The root itself: a second handle of its own, so that the result outlives the folder.
    auto root = win32::open_folder(root_->path, false, share_held);
    if (!root) return fail(win32::error_text(root.error()));
    current->handle = std::move(root->handle);
  }
  return std::optional<std::unique_ptr<Handle>>(std::move(current));
}

Result<bool> Folder::create_folders(const std::vector<std::string>& parts) {
  auto folder = descend(parts, parts.size());
  if (!folder) return fail(folder.error());
  return folder->has_value();
}

Result<std::optional<PendingFile>> Folder::create_file(const std::vector<std::string>& parts) {
  if (parts.empty() || !win32::is_plain_name(parts.back())) return std::optional<PendingFile>();
  auto folder = descend(parts, parts.size() - 1);
  if (!folder) return fail(folder.error());
  if (!folder->has_value()) return std::optional<PendingFile>();
  const std::wstring& folder_path = (**folder)->path;
  for (;;) {
    std::string temporary = hidden_temporary_name(parts.back());
    const std::wstring path = folder_path + L"\\" + win32::to_wide(temporary);
    // A new file only, never through a link: a name taken by anything is tried again.
    win32::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid() && GetLastError() == ERROR_FILE_EXISTS) continue;
    if (!file.valid()) return fail(win32::last_error_text());
    auto handle = std::make_unique<Handle>(Handle{std::move(file), path, {}});
    return std::optional<PendingFile>(
        PendingFile(std::move(**folder), std::move(handle), std::move(temporary), parts.back()));
  }
}

}  // namespace platform::confined_folder
