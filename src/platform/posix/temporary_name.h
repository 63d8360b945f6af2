// Hidden names for files that are still being written beside their final place.
#pragma once

#include <string>

namespace platform::posix {

// "." + `name` (cut to stay within name length limits) + ".partial-" + random characters.
std::string hidden_temporary_name(const std::string& name);

}  // namespace platform::posix
