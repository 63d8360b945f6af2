// Reading the beginning (or all) of a file without blocking on pipes and devices.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "common/result.h"

namespace platform {

inline constexpr std::uint64_t whole_file = std::numeric_limits<std::uint64_t>::max();

// At most `max_bytes` of the file at `path`, links followed. A pipe without a writer gives what
// is there at once. Fails with the system error's display text (a folder: "Is a directory").
Result<std::string> read_file(const std::string& path, std::uint64_t max_bytes = whole_file);

}  // namespace platform
