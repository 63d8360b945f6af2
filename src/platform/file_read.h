// Reading the beginning (or all) of a file without blocking on pipes and devices.
#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "common/result.h"

namespace platform {

inline constexpr std::uint64_t whole_file = std::numeric_limits<std::uint64_t>::max();

// At most `max_bytes` of the file at `path`, links followed. A pipe without a writer gives what
// is there at once. Fails with the system error's display text (a folder: "Is a directory").
Result<std::string> read_file(const std::string& path, std::uint64_t max_bytes = whole_file);

// The refusal of a pipe, a device or a socket where only a file will do.
inline constexpr const char* kNotARegularFile = "Not a regular file";

struct StreamCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using ReadStream = std::unique_ptr<std::FILE, StreamCloser>;

// The file at `path`, links followed, opened for reading in binary without waiting on a pipe
// or a device; a folder fails as read_file's does, any other thing that is not a regular file
// with kNotARegularFile.
Result<ReadStream> open_regular_file(const std::string& path);

}  // namespace platform
