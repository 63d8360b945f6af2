// Key files on disk: read when present, replaced whole so that readers never see half a file.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "install/key_file.h"

namespace install {

// The file at `path`, or none when nothing is there. A file that exists but cannot be read
// fails, so that no caller overwrites what it could not see.
Result<std::optional<KeyFile>> load_key_file(const std::string& path);
// Writes `file` to `path` (its folder created), keeping the old file's permissions.
Result<void> store_key_file(const std::string& path, const KeyFile& file);

}  // namespace install
