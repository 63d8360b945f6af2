// Outside tools run through the shell, for tests that hold the program's files against them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace test_support {

// `text` as one word of the shell, whatever it holds.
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

}  // namespace test_support
