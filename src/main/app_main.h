// The program's start: purge switch, panic hook, shell assembly, context thread, event loop.
#pragma once

#include <string>
#include <vector>

namespace app {

// Runs the program with its argument list (program path first); answers the exit code.
int app_main(const std::vector<std::string>& argv);

}  // namespace app
