/*
 * Tells what kind of entry a path names and whether two paths name the same one, taking a final
 * link as itself.
 */
#include <sys/stat.h>

#include "platform/file_identity.h"

namespace platform::file_identity {

Entry inspect(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return {};
  if (S_ISREG(info.st_mode)) return {Kind::File, static_cast<std::uint64_t>(info.st_size)};
  if (S_ISDIR(info.st_mode)) return {Kind::Folder, 0};
  if (S_ISLNK(info.st_mode)) return {Kind::Link, 0};
  return {Kind::Other, 0};
}

bool same_entry(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  if (lstat(a.c_str(), &first) != 0 || lstat(b.c_str(), &second) != 0) return false;
  // Inode numbers are unique only within a device; two hard links to one file match.
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace platform::file_identity
