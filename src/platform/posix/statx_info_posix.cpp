/*
 * Looks up one file with a single statx call and copies the answer into a FileInfo; the helpers
 * convert its times, its kind and its hidden mark.
 */
#include "platform/posix/statx_info.h"
#include "platform/posix/posix_paths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "common/system_error.h"

namespace platform::posix {
namespace {

FileTime to_file_time(const struct statx_timestamp& stamp) {
  return FileTime{std::chrono::sys_seconds(std::chrono::seconds(stamp.tv_sec)), stamp.tv_nsec};
}

FileKind kind_of(unsigned mode) {
  if (S_ISREG(mode)) return FileKind::File;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISLNK(mode)) return FileKind::Symlink;
  return FileKind::Other;
}

}  // namespace

bool has_hidden_name(std::string_view path) {
  const std::string name = last_component(path);
  return !name.empty() && name[0] == '.';
}

Result<FileInfo> statx_info(int dir, const char* name, bool follow_links) {
  struct statx data {};
  // An empty `name` asks about `dir` itself, which statx allows only with AT_EMPTY_PATH.
  const int flags = (follow_links ? 0 : AT_SYMLINK_NOFOLLOW) | (name[0] == 0 ? AT_EMPTY_PATH : 0);
  if (statx(dir, name, flags, STATX_BASIC_STATS | STATX_BTIME, &data) != 0) {
    return fail(common::last_system_error_text());
  }
  FileInfo info;
  info.kind = kind_of(data.stx_mode);
  info.size = data.stx_size;
  info.modified = to_file_time(data.stx_mtime);
  // The returned mask tells whether the file system keeps a creation time; without one `created`
  // is left alone.
  if ((data.stx_mask & STATX_BTIME) != 0) info.created = to_file_time(data.stx_btime);
  info.readonly = (data.stx_mode & S_IWUSR) == 0;
  info.hidden = has_hidden_name(name);
  // The major number takes the upper 32 bits, so device 8:1 becomes 0x800000001.
  info.id = FileId{(static_cast<std::uint64_t>(data.stx_dev_major) << 32) | data.stx_dev_minor, data.stx_ino};
  return info;
}

}  // namespace platform::posix
