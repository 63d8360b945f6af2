// The table of every command of the program: the host's own and those of each command folder.
#pragma once

#include "dispatch/command_table.h"

namespace app {

// Every command of the program, as the subsystems define them.
dispatch::CommandTable build_command_table();

}  // namespace app
