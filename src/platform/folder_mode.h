// Who may list, enter and change a folder, as a copy carries it over: its permission bits here
// (setuid, setgid and sticky with them), its read-only attribute on Windows.
#pragma once

#include <string>

#include "common/result.h"

namespace platform::folder_mode {

struct Mode {
  unsigned bits = 0;  // the system's own
};

// The mode of the folder at `path`.
Result<Mode> read(const std::string& path);

// True when a folder of `mode` lets no one but its owner in; never on Windows, where an access
// list says that.
bool owner_only(const Mode& mode);

// How making a folder came out.
enum class Made { New, FolderThere, OtherThere };

// Makes the folder `path`, and the folders above it where they are missing. With `owner_only`
// it is closed to everyone but the user from its start, else as the system makes folders (the
// umask taken); the folders above always as the system makes them.
Result<Made> make(const std::string& path, bool owner_only);

// Gives the folder at `path` the mode `mode`, the umask not taken.
Result<void> apply(const std::string& path, const Mode& mode);

}  // namespace platform::folder_mode
