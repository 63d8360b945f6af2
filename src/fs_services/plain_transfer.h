// Copying and moving without progress, for the simple commands.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/result.h"

namespace fs_services {

// Asked before each item and each chunk of a file: true stops the work, which then fails as
// cancelled, leaving what was done before it. None never stops.
using StopAsked = std::function<bool()>;

// Copies each source into `destination` under its own name, replacing files there; what it
// makes keeps its source's modification time (a folder merged into keeps its own). Nothing
// placed in a folder it made replaces anything: an entry whose name the disk holds as the same
// as one placed there before is left out, and the answer names it.
Result<void> copy_items(const std::vector<std::string>& sources, const std::string& destination,
                        const StopAsked& stop_asked = {});

// Moves each source into `destination` by renaming, else by copying and removing the source;
// links, inside folders too, arrive as links, and everything keeps its modification and
// access times. A source whose name is taken there stays where it is, and so does an entry left
// out as a copy leaves it out (with the folders holding it); the answer names them.
Result<void> move_items(const std::vector<std::string>& sources, const std::string& destination,
                        const StopAsked& stop_asked = {});

// Copies the tree of the folder `source` into `target` (created when missing). Links to folders
// inside are copied as links, never followed; links to files give copies of their contents.
Result<void> copy_dir_recursive(const std::string& source, const std::string& target);

}  // namespace fs_services
