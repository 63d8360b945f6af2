// The desktop's own programs: the default opener, the "Open with" chooser, the file manager.
#pragma once

#include <string>

#include "common/result.h"

namespace platform::desktop {

// Shows the folder `dir` in the desktop's file manager; does not wait for it.
Result<void> open_folder(const std::string& dir);

// Opens a path or a web address with the program registered for it; fails when the hand-off
// fails.
Result<void> open_default(const std::string& target);

// Lets the user choose a program to open `path` with.
Result<void> open_with_chooser(const std::string& path);

// Shows the folder holding `path` with the item selected, where the desktop supports that.
Result<void> show_item_in_folder(const std::string& path);

}  // namespace platform::desktop
