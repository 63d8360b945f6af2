#include "platform/folder_lock.h"

#include <windows.h>

#include "platform/win32/long_path.h"
#include "platform/win32/object_name.h"
#include "platform/win32/unique_handle.h"

namespace platform {
namespace {

// A folder handle cannot carry a byte-range lock on Windows, so processes meet at a named
// mutex derived from the folder's full path (case folded: one folder, one name).
std::wstring mutex_name(const std::wstring& folder) {
  return L"Local\\zemrath-tovimark-folder-lock-" + win32::folded_path_digest(folder);
}

}  // namespace

struct FolderLock::Handle {
  win32::UniqueHandle mutex;
  ~Handle() { ReleaseMutex(mutex.get()); }
};

FolderLock::FolderLock(const std::string& dir) {
  const std::wstring folder = win32::long_path(dir);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return;
  win32::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, mutex_name(folder).c_str()));
  if (!mutex.valid()) return;
  // An abandoned mutex (its holder died) is still ours now.
  const DWORD waited = WaitForSingleObject(mutex.get(), INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return;
  handle_ = std::make_unique<Handle>();
  handle_->mutex = std::move(mutex);
}

FolderLock::~FolderLock() = default;

}  // namespace platform
