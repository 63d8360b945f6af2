// A fresh folder and the viewing commands behind the real dispatcher, for each test.
#pragma once

#include <gtest/gtest.h>

#include "fs_services/commands.h"
#include "support/command_harness.h"
#include "support/scratch_folder.h"

namespace test_support {

class ViewingCommandsTest : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  CommandHarness harness{test_support::table_of(fs_services::add_viewing_commands)};
};

}  // namespace test_support
