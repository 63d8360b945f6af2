// What the process holds of the system's folder watches.
#pragma once

#include <filesystem>

namespace test_support {

// How many inotify instances this process has open.
inline int open_inotify_instances() {
  int count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::error_code unreadable;
    auto target = std::filesystem::read_symlink(entry.path(), unreadable);
    if (!unreadable && target.string() == "anon_inode:inotify") ++count;
  }
  return count;
}

}  // namespace test_support
