// Appending to a log-like file that several processes may write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace platform {

// Appends `bytes` at the end of `path` in one write, creating it readable by the user only.
// Answers the file's size afterwards; fails with the system error's display text.
Result<std::uint64_t> append_to_file(const std::string& path, std::string_view bytes);

}  // namespace platform
