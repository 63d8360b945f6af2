// The installation subsystem's commands: updates, uninstall, shell integration, the icon.
#pragma once

#include "dispatch/command_table.h"

namespace install {

void add_install_commands(dispatch::CommandTable& table);

}  // namespace install
