// The cloud drive's commands.
#pragma once

#include "dispatch/command_table.h"

namespace cloud_drive {
// Stored tokens, sign-in, refresh, listing, download and download destinations.
void add_cloud_drive_commands(dispatch::CommandTable& table);
}  // namespace cloud_drive
