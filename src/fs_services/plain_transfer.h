// Copying and moving without progress or cancellation, for the simple commands.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"

namespace fs_services {

// Copies each source into `destination` under its own name, replacing files there.
Result<void> copy_items(const std::vector<std::string>& sources, const std::string& destination);

// Moves each source into `destination` by renaming, else by copying and removing the source.
// A source whose name is taken there stays where it is, and the answer names it.
Result<void> move_items(const std::vector<std::string>& sources, const std::string& destination);

// Copies the tree of the folder `source` into `target` (created when missing). Links to folders
// inside are copied as links, never followed; links to files give copies of their contents.
Result<void> copy_dir_recursive(const std::string& source, const std::string& target);

}  // namespace fs_services
