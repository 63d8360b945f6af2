/*
 * Reads, tests and sets the permission bits of a path, and makes a folder together with its
 * missing parents. The bits are masked on reading and again on setting, so the file type held in
 * st_mode never passes through Mode.
 */
#include "platform/folder_mode.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/path_rules.h"
#include "common/system_error.h"
#include "platform/file_ops.h"

namespace platform::folder_mode {
namespace {

constexpr mode_t kKeptBits = 07777;

}  // namespace

Result<Mode> read(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return fail(common::last_system_error_text());
  return Mode{static_cast<unsigned>(info.st_mode & kKeptBits)};
}

bool owner_only(const Mode& mode) { return (mode.bits & (S_IRWXG | S_IRWXO)) == 0; }

Result<Made> make(const std::string& path, bool owner_only) {
  // The umask is still taken off: 0777 under umask 022 gives 0755. owner_only shapes the last
  // folder alone; create_folders is not told of it.
  const mode_t mode = owner_only ? S_IRWXU : 0777;
  int made = ::mkdir(path.c_str(), mode);
  if (made != 0 && errno == ENOENT) {
    if (const auto parent = common::path_rules::parent(path)) {
      if (auto above = create_folders(*parent); !above) return fail(above.error());
      made = ::mkdir(path.c_str(), mode);
    }
  }
  if (made == 0) return Made::New;
  // errno comes from the last mkdir. A folder that someone else made in the meantime ends here as
  // EEXIST and counts as there; stat follows links, so a link to a folder does too.
  if (errno != EEXIST) return fail(common::last_system_error_text());
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? Made::FolderThere : Made::OtherThere;
}

Result<void> apply(const std::string& path, const Mode& mode) {
  if (::chmod(path.c_str(), static_cast<mode_t>(mode.bits) & kKeptBits) != 0)
    return fail(common::last_system_error_text());
  return {};
}

}  // namespace platform::folder_mode
