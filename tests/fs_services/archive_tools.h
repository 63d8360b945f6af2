// Files for and from the outside archivers in tests, and unpacking as the command does.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "fs_services/archive_jobs.h"
#include "fs_services/scoped_env.h"
#include "fs_services/transfer_fixtures.h"
#include "support/shell_command.h"

namespace test_support {

inline void write_raw(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// The permission bits of what stands at `path`, not following a link.
inline unsigned mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return static_cast<unsigned>(info.st_mode & 07777);
}

// The modification time of what stands at `path`, not following a link: seconds since 1970.
inline long mtime_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return static_cast<long>(info.st_mtim.tv_sec);
}

// The time zone `zone` (a POSIX TZ text) for this process and the tools it starts, for one
// scope: DOS dates are local times.
class FixedTimeZone {
 public:
  explicit FixedTimeZone(const char* zone) : zone_(std::in_place, "TZ", zone) { tzset(); }
  FixedTimeZone(const FixedTimeZone&) = delete;
  FixedTimeZone& operator=(const FixedTimeZone&) = delete;
  ~FixedTimeZone() {
    zone_.reset();
    tzset();
  }

 private:
  std::optional<ScopedEnv> zone_;
};

// `count` numbered lines of text, which every method compresses well.
inline std::string numbered_lines(int count) {
  std::string text;
  for (int line = 0; line < count; ++line) text += "line " + std::to_string(line) + "\n";
  return text;
}

inline Result<fs_services::UnpackReport> unpack(const std::string& archive, const std::string& dest,
                                                const std::optional<std::string>& tool = std::nullopt) {
  TrackedRun run;
  return fs_services::extract_archive_worker(archive, dest, tool, run.tracker());
}

}  // namespace test_support
