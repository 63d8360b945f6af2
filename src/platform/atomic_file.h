// Replacing a file's content so that readers and crashes only ever see the old or the new
// bytes, never an empty or half-written file.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace platform {

// Writes `bytes` to a new file beside `path` (readable by the user only), flushes it to disk
// and puts it in place of `path` (of its target when `path` is a link to an existing file).
// Fails with the system error's display text; the file is then left as it was.
Result<void> write_file_atomically(const std::string& path, std::string_view bytes);

}  // namespace platform
