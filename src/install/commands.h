// The installation subsystem's commands: updates, uninstall, shell integration, the icon.
#pragma once

#include "dispatch/command_table.h"

namespace install {

void add_install_commands(host::CommandTable& table);

}  // namespace install
