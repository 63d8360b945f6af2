#include "host/host_commands.h"

namespace host {

void add_host_commands(CommandTable& /*table*/) {}

}  // namespace host
