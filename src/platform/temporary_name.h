// Hidden names for files that are still being written beside their final place.
#pragma once

#include <string>

namespace platform {

// "." + `name` (cut to stay within name length limits) + ".partial-" + random characters.
std::string hidden_temporary_name(const std::string& name);

// A fresh hidden name beside the file `target`, as a path.
std::string temporary_path_for(const std::string& target);

}  // namespace platform
