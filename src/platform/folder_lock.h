// An exclusive lock that processes of this program take on a folder to serialise its changes.
#pragma once

#include <memory>
#include <string>

namespace platform {

class FolderLock {
 public:
  // Blocks until the lock on `dir` is held; holds nothing when `dir` cannot be opened.
  explicit FolderLock(const std::string& dir);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();
  // True when the lock is held.
  bool held() const { return handle_ != nullptr; }

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace platform
