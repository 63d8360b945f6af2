// A fresh folder and the viewing commands behind the real dispatcher, for each test.
#pragma once

#include <gtest/gtest.h>

#include "fs_services/commands.h"
#include "support/command_harness.h"
#include "support/scratch_folder.h"

namespace test_support {

class ViewingCommandsTest : public ::testing::Test {
 protected:
  static host::CommandTable viewing_table() {
    host::CommandTable table;
    fs_services::add_viewing_commands(table);
    return table;
  }

  ScratchFolder scratch;
  CommandHarness harness{viewing_table()};
};

}  // namespace test_support
