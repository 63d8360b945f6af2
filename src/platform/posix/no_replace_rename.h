// Renaming onto a name only where nothing stands there, as the system's calls answer.
#pragma once

namespace platform::posix {

// 0, or -1 with errno set (EEXIST where something stands at `to`). A file system without the
// kernel's no-replace flag is checked first, then renamed: as near as it comes.
int rename_without_replacing(const char* from, const char* to);

}  // namespace platform::posix
