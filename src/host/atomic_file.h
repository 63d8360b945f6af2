// Replacing a file's content so that readers and crashes only ever see the old or the new
// bytes, never an empty or half-written file.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace host {

// Writes `bytes` to a new file beside `path` (mode 0600), flushes it to disk and renames it
// over `path` (over its target when `path` is a link to an existing file). Fails with the
// system error's display text; the file is then left as it was.
Result<void> write_file_atomically(const std::string& path, std::string_view bytes);

}  // namespace host
