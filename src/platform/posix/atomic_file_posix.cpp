/*
 * Replaces a file so that whoever opens it finds either the old content or all of the new. The
 * bytes go to a temporary file in the same folder, since a rename cannot cross file systems, and
 * are synced and closed before the rename puts them in place.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "common/path_rules.h"
#include "common/system_error.h"
#include "platform/posix/posix_fd.h"

namespace platform {

namespace {

// Makes the rename itself durable; a failure here does not undo the replacement.
void sync_folder(const std::string& dir) {
  UniqueFd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) ::fsync(folder.get());
}

// A link is kept and its target replaced, so that a user's linked-in store stays linked.
std::string replaced_file(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat info {};
  // A link that leads nowhere does not resolve, and is then itself replaced.
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::realpath(path.c_str(), resolved) != nullptr) {
    return resolved;
  }
  return path;
}

}  // namespace

Result<void> write_file_atomically(const std::string& requested_path, std::string_view bytes) {
  const std::string path = replaced_file(requested_path);
  const std::string dir = common::path_rules::parent(path).value_or(".");
  std::string temp_name = common::path_rules::join(dir, "." + common::path_rules::file_name(path) + ".tmp-XXXXXX");
  std::vector<char> pattern(temp_name.begin(), temp_name.end());
  pattern.push_back('\0');
  // mkostemp writes the chosen name into the pattern, and creates the file with mode 0600, which
  // it keeps after the rename.
  UniqueFd file(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!file.valid()) return fail(common::last_system_error_text());
  temp_name.assign(pattern.data());

  // Takes the error as an argument because closing and unlinking may change errno.
  const auto give_up = [&](int code) {
    file.reset();
    ::unlink(temp_name.c_str());
    return fail(common::system_error_text(code));
  };
  if (!write_all(file.get(), bytes.data(), bytes.size())) return give_up(errno);
  if (::fsync(file.get()) != 0) return give_up(errno);
  // Some file systems report a failed write only on closing.
  if (file.reset() != 0) return give_up(errno);
  if (::rename(temp_name.c_str(), path.c_str()) != 0) return give_up(errno);
  sync_folder(dir);
  return {};
}

}  // namespace platform
