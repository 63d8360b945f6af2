/*
 * Converts between timespec and the system clock, and sets an item's times with futimens or
 * utimensat. Both setters take their pair of times from one helper, and errno is what the system
 * call left.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/file_times.h"

namespace platform::file_times {
namespace {

using std::chrono::system_clock;

struct AccessAndModified {
  timespec times[2];
};

// Both times at `modified`, as an archive that keeps only one gives them back.
AccessAndModified both_at(system_clock::time_point modified) {
  const auto since = modified.time_since_epoch();
  // Rounds down, because tv_nsec must not be negative: half a second before the epoch becomes -1 s
  // and 500000000 ns, where plain truncation would give 0 s and -500000000 ns, which the calls
  // refuse.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
  const timespec at{static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
  return {{at, at}};
}

}  // namespace

system_clock::time_point to_time_point(const timespec& time) {
  return system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(
      std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

bool set_modified(int fd, system_clock::time_point modified) { return futimens(fd, both_at(modified).times) == 0; }

bool set_modified_at(int folder, const std::string& name, system_clock::time_point modified) {
  return utimensat(folder, name.c_str(), both_at(modified).times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace platform::file_times
