// A command table of the host's own commands only, for calling them through the dispatcher.
#pragma once

#include "host/host_commands.h"

namespace host_test {

inline host::CommandTable host_table() {
  host::CommandTable table;
  host::add_host_commands(table);
  return table;
}

}  // namespace host_test
