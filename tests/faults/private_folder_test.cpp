// Another account's private folder where the user's own is to be, as an account that is not
// root meets it: entry refused (injected, since root enters anyway). Nothing is made instead.
#include <gtest/gtest.h>

#include "platform/confined_folder.h"
#include "support/fault_scope.h"
#include "support/scratch_folder.h"

namespace {

using platform::fault_injection::Call;
using platform::fault_injection::Error;

TEST(PrivateFolder, RefusedEntryFailsWithTheSystemText) {
  const test_support::ScratchFolder scratch;
  const std::string path = scratch.make_folder("Drive");
  test_support::FaultScope faults;
  faults.inject({Call::ListFolder, "/Drive", 0, 0, Error::AccessDenied, {}});
  auto folder = platform::confined_folder::Folder::open_private(path);
  faults.disarm();
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().text, "Permission denied (os error 13)");
}

}  // namespace
