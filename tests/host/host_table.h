// A command table of the host's own commands only, for calling them through the dispatcher.
#pragma once

#include "host/host_commands.h"
#include "support/command_harness.h"

namespace host_test {

inline dispatch::CommandTable host_table() { return test_support::table_of(host::add_host_commands); }

}  // namespace host_test
