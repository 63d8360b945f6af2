/*
 * Fills one empty table by handing it to each subsystem's add function in turn, the host's first;
 * run_application gives the result to its dispatcher.
 */
#include "main/all_commands.h"

#include "cloud_drive/commands.h"
#include "fs_services/commands.h"
#include "host/host_commands.h"
#include "install/commands.h"

namespace app {

dispatch::CommandTable build_command_table() {
  dispatch::CommandTable table;
  host::add_host_commands(table);
  fs_services::add_file_system_commands(table);
  fs_services::add_transfer_commands(table);
  fs_services::add_viewing_commands(table);
  install::add_install_commands(table);
  cloud_drive::add_cloud_drive_commands(table);
  return table;
}

}  // namespace app
