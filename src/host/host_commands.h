// The application host's own commands (stores, error log, exit marker, report upload,
// window hand-over, command-line target).
#pragma once

#include "dispatch/command_table.h"

namespace host {
void add_host_commands(dispatch::CommandTable& table);
}
