#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/no_replace_rename.h"

namespace platform::posix {
namespace {

// Errors of a hard link that only say the file system has none.
bool links_unsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// Removes the entry this claim made at `path`; keeps errno as the failure before set it.
void take_back(const char* path, bool folder) {
  const int error = errno;
  if (folder) {
    ::rmdir(path);
  } else {
    ::unlink(path);
  }
  errno = error;
}

// `to` taken by making it exclusively (an empty folder for a folder, an empty file for the
// rest), then replaced by `from`: two claims of one name cannot both get past the making.
int rename_over_placeholder(const char* from, const char* to, bool folder) {
  if (folder) {
    if (::mkdir(to, 0700) != 0) return -1;
  } else {
    const int made = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0) return -1;
    ::close(made);
  }
  if (::rename(from, to) == 0) return 0;
  take_back(to, folder);
  // Some drivers never rename a folder onto another, even an empty one. The plain rename then
  // replaces nothing either: a folder could only replace an empty folder, which they refuse.
  if (folder && errno == EPERM) return ::rename(from, to);
  return -1;
}

}  // namespace

int rename_without_replacing(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  struct stat source {};
  if (lstat(from, &source) != 0) return -1;
  const bool folder = S_ISDIR(source.st_mode);
  // A second name for the item claims `to` at once where the file system has hard links.
  if (!folder) {
    if (linkat(AT_FDCWD, from, AT_FDCWD, to, 0) == 0) {
      if (::unlink(from) == 0) return 0;
      take_back(to, false);
      return -1;
    }
    if (!links_unsupported(errno)) return -1;
  }
  return rename_over_placeholder(from, to, folder);
}

}  // namespace platform::posix
