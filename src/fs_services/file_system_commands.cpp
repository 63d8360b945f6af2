#include "fs_services/commands.h"

namespace fs_services {

void add_file_system_commands(host::CommandTable& /*table*/) {}

}  // namespace fs_services
