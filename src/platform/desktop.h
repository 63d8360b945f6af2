// The desktop's own programs: the default opener, the "Open with" chooser, the file manager.
#pragma once

#include <string>

#include "common/result.h"

namespace platform::desktop {

// Shows the folder `dir` in the desktop's file manager; does not wait for it.
Result<void> open_folder(const std::string& dir);

// Whether the desktop names a program that opens folders: false on a desktop where no file
// manager is registered, which `open_folder` then cannot show anything with.
bool has_folder_opener();

// Opens a web address with the default browser (or a path with the program registered for it);
// returns once the hand-off is done and fails with the opener's text when it fails.
Result<void> open_default(const std::string& target);

// Opens an existing file or folder as a double click in the file manager would; does not wait
// for the program that opens it. Fails when no program could be started.
Result<void> open_item(const std::string& path);

// Lets the user choose a program to open `path` with; returns while the chooser is still shown.
// Must be called on the user-interface thread.
Result<void> open_with_chooser(const std::string& path);

// Shows the folder holding `path` with the item selected, where the desktop supports that, else
// opens the folder.
Result<void> show_item_in_folder(const std::string& path);

}  // namespace platform::desktop
