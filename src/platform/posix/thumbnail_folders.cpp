#include "platform/posix/thumbnail_folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <glib.h>

#include <cerrno>

#include "common/system_error.h"
#include "platform/file_read.h"
#include "platform/posix/posix_fd.h"

namespace platform::posix {

using confined_folder::Folder;
using confined_folder::PrivateRule;

Result<Folder> open_thumbnail_folder(const std::string& cache, const std::vector<std::string>& parts) {
  if (g_mkdir_with_parents(cache.c_str(), 0700) != 0) {
    return fail("Cannot create the cache folder " + cache + ": " + common::system_error_text(errno));
  }
  // Made by another program under a umask that lets others read (0755): closed again, as the
  // standard has it. Each folder is reached from the one above it, so that what is closed is
  // the folder that was checked. What cannot be mended is refused, with its reason.
  auto folder = Folder::open_private(cache + "/thumbnails", PrivateRule::RepairOpen);
  for (const auto& part : parts) {
    if (!folder) break;
    folder = folder->open_private_folder(part, PrivateRule::RepairOpen);
  }
  if (!folder) return fail("Cannot use the thumbnail folder: " + folder.error().text);
  return folder;
}

Result<std::string> read_thumbnail_file(const std::string& path, std::uint64_t max_bytes) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!file.valid() || fstat(file.get(), &info) != 0) return fail(common::last_system_error_text());
  if (!S_ISREG(info.st_mode)) return fail(kNotARegularFile);
  std::string content;
  char buffer[1 << 14];
  while (content.size() < max_bytes) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(common::last_system_error_text());
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  if (content.size() > max_bytes) content.resize(max_bytes);
  return content;
}

}  // namespace platform::posix
