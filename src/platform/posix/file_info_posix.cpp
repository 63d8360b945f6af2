#include "platform/file_info.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "common/system_error.h"
#include "platform/posix/statx_info.h"

namespace platform {
namespace {

// The final target of the link `path`, or none when it cannot be resolved.
std::optional<std::string> resolved_target(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

}  // namespace

Result<FileInfo> query_file_info(const std::string& path, Links links) {
  // statx reads "" as the folder handle itself, here the working folder: no item has no name.
  if (path.empty()) return fail(common::system_error_text(ENOENT));
  if (links == Links::DontFollow) return posix::statx_info(AT_FDCWD, path.c_str(), false);
  auto info = posix::statx_info(AT_FDCWD, path.c_str(), true);
  if (!info || info->hidden) return info;
  // Through a link the target's own name decides as well.
  struct stat own {};
  if (lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) {
    if (auto target = resolved_target(path)) info->hidden = posix::has_hidden_name(*target);
  }
  return info;
}

bool path_exists(const std::string& path) {
  struct stat data {};
  return stat(path.c_str(), &data) == 0;
}

bool is_folder(const std::string& path) {
  struct stat data {};
  return stat(path.c_str(), &data) == 0 && S_ISDIR(data.st_mode);
}

}  // namespace platform
