/*
 * Holds an exclusive flock on the folder itself, waiting while another holder has it. If the open
 * or the lock fails, the constructor returns without a handle and reports nothing.
 */
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/posix/posix_fd.h"

namespace platform {

struct FolderLock::Handle {
  UniqueFd folder;
};

FolderLock::FolderLock(const std::string& dir) {
  UniqueFd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return;
  while (::flock(folder.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return;
  }
  handle_ = std::make_unique<Handle>(Handle{std::move(folder)});
}

// Closing the descriptor releases the lock.
FolderLock::~FolderLock() = default;

}  // namespace platform
