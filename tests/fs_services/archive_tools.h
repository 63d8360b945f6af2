// Running the outside archivers from tests, and unpacking as the command does.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "fs_services/archive_jobs.h"
#include "fs_services/transfer_fixtures.h"

namespace test_support {

inline std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs `command` in `folder` through the shell; answers what it printed, or fails the test.
inline std::string run_in(const std::string& folder, const std::string& command) {
  const std::string line = "cd " + quoted(folder) + " && " + command;
  std::FILE* pipe = popen(line.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << line;
  if (pipe == nullptr) return {};
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  EXPECT_EQ(pclose(pipe), 0) << line << "\n" << output;
  return output;
}

inline void write_raw(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

// The permission bits of what stands at `path`, not following a link.
inline unsigned mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return static_cast<unsigned>(info.st_mode & 07777);
}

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
