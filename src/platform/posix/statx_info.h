// Shared by the POSIX file facilities: one statx call turned into a FileInfo.
#pragma once

#include <string_view>

#include "platform/file_info.h"

namespace platform::posix {

// statx of `name` relative to the folder handle `dir` (AT_FDCWD for a plain path); `name`
// decides the hidden mark. Fails with the system's error text.
Result<FileInfo> statx_info(int dir, const char* name, bool follow_links);

// True when the last component of `path` begins with ".".
bool has_hidden_name(std::string_view path);

}  // namespace platform::posix
