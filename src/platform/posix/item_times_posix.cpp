/*
 * Reads and sets the access and modification times of one item by path, converting between Instant
 * and the system's timespec. Neither direction follows a symbolic link, so a link's own times are
 * read and written, not its target's.
 */
#include "platform/item_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "common/system_error.h"
#include "platform/posix/kept_times.h"

namespace platform::item_times {
namespace {

Instant instant_of(const timespec& time) { return {time.tv_sec, time.tv_nsec}; }

timespec timespec_of(const Instant& instant) {
  return {static_cast<time_t>(instant.seconds), static_cast<long>(instant.nanoseconds)};
}

}  // namespace

Result<Times> read(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return fail(common::last_system_error_text());
  return Times{instant_of(info.st_atim), instant_of(info.st_mtim)};
}

Result<void> apply(const std::string& path, const Times& times, Kept kept) {
  // Where only the modification time is kept, times.accessed is still passed but UTIME_NOW takes
  // its place.
  const auto system_times = posix::kept_times(timespec_of(times.accessed), timespec_of(times.modified), kept);
  if (utimensat(AT_FDCWD, path.c_str(), system_times.data(), AT_SYMLINK_NOFOLLOW) != 0)
    return fail(common::last_system_error_text());
  return {};
}

}  // namespace platform::item_times
