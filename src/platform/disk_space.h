// How much room is left on a file system.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.h"

namespace platform::disk_space {

// Bytes the user may still write on the file system that holds the existing folder `path`.
Result<std::uint64_t> available(const std::string& path);

}  // namespace platform::disk_space
