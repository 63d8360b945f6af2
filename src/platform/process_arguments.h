// The arguments this process was started with.
#pragma once

#include <string>
#include <vector>

namespace platform::process {

// The program's own arguments as UTF-8, its path or name first.
std::vector<std::string> own_arguments();

}  // namespace platform::process
