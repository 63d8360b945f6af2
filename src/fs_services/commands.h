// The file-system services' commands, grouped by the files that define them.
#pragma once

#include "dispatch/command_table.h"

namespace fs_services {
// Listing, drives, quick access, search, folder size, simple file commands, templates.
void add_file_system_commands(dispatch::CommandTable& table);
// Copy and move engine, cancellation, archives, archiver detection.
void add_transfer_commands(dispatch::CommandTable& table);
// Opening items, reveal targets, previews.
void add_viewing_commands(dispatch::CommandTable& table);
}  // namespace fs_services
