// Entries with old times of their own, and the times found at their copies: read with lstat (a
// link's own), to the nanosecond, without listing a folder, which would set its access time.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace test_support {

// Each entry by its path below a root: its modification time ("seconds.nanoseconds", as
// `stat -c %.9Y` writes it), then its access time where a comparison takes it.
using EntryTimes = std::map<std::string, std::string>;

inline std::string shown(const timespec& time) {
  char text[40];
  std::snprintf(text, sizeof text, "%lld.%09ld", static_cast<long long>(time.tv_sec), time.tv_nsec);
  return text;
}

// The times of `relatives` below `root`; the access times too where `with_access`.
inline EntryTimes times_at(const std::string& root, const std::vector<std::string>& relatives, bool with_access) {
  EntryTimes times;
  for (const auto& relative : relatives) {
    struct stat info {};
    if (lstat((root + "/" + relative).c_str(), &info) != 0) {
      times[relative] = "missing";
      continue;
    }
    times[relative] = shown(info.st_mtim) + (with_access ? " " + shown(info.st_atim) : "");
  }
  return times;
}

// Gives each of `relatives` below `root` old times of its own, nanoseconds included: modified in
// February 2020, accessed a year later, so that reading an entry before its times are taken
// gives it a new access time.
inline void date_entries(const std::string& root, const std::vector<std::string>& relatives) {
  constexpr time_t february_2020 = 1580601600;
  constexpr time_t year = 366 * 24 * 3600;
  long step = 0;
  for (const auto& relative : relatives) {
    ++step;
    const timespec times[2] = {{february_2020 + year + step, 900000000 - step},
                               {february_2020 + step * 60, 100000000 + step * 1111}};
    utimensat(AT_FDCWD, (root + "/" + relative).c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
}

}  // namespace test_support
