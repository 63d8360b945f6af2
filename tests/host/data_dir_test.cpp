// Where the data folder is, and the purge switch that removes it.
#include <gtest/gtest.h>

#include "host/data_dir.h"
#include "host/fresh_home.h"

namespace {

namespace fs = std::filesystem;

TEST(DataDir, FollowsTheConfigFolderAndCreatesNothing) {
  host_test::FreshHome home;
  EXPECT_EQ(host::data_dir(), home.data_dir().string());
  EXPECT_EQ(host::logs_dir(), home.logs_dir().string());
  // Checked after both questions, so neither of them may create the folder as a side effect. Code
  // that writes there has to create it itself.
  EXPECT_FALSE(fs::exists(home.data_dir()));
}

#ifndef _WIN32
TEST(DataDir, FallsBackToTheHomeConfigFolder) {
  host_test::FreshHome home;
  // With the variable gone, the path is built from the home folder, which the fresh home places at
  // "home" under its root.
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(host::data_dir(), (home.root() / "home" / ".config" / "velmora-labs").string());
}
#endif

TEST(PurgeSwitch, OnlyTheExactSwitchAnywhereInTheListPurges) {
  struct Case {
    std::vector<std::string> argv;
    bool purges;
  } cases[] = {
      {{"app", "--purge-userdata"}, true},
      {{"--purge-userdata"}, true},
      {{"app", "/tmp", "--purge-userdata", "--other"}, true},
      {{"app", "--PURGE-USERDATA"}, false},
      {{"app", "--purge-userdata=1"}, false},
      {{"app", " --purge-userdata"}, false},
      {{"app"}, false},
  };
  for (const auto& c : cases) {
    // Each case gets its own home with a file in it. The folder is therefore known to exist
    // beforehand, and a purge in one case cannot decide the next.
    host_test::FreshHome home;
    host_test::write_bytes(home.data_dir() / "session.json", "{}");
    // The answer tells whether the switch was given, not whether anything was removed: it is also
    // true when the folder is already gone.
    EXPECT_EQ(host::purge_user_data_if_asked(c.argv), c.purges) << ::testing::PrintToString(c.argv);
    EXPECT_EQ(fs::exists(home.data_dir()), !c.purges) << ::testing::PrintToString(c.argv);
  }
}

// Wine makes no symbolic links.
#ifndef _WIN32
TEST(PurgeSwitch, RemovesEverythingInsideButNothingLinkedFromIt) {
  host_test::FreshHome home;
  host_test::write_bytes(home.data_dir() / "logs" / "errors.log", "{}\n");
  host_test::write_bytes(home.data_dir() / "logs" / ".running", "1");
  host_test::write_bytes(home.root() / "outside" / "keep.txt", "mine");
  // A removal that followed this link would delete keep.txt, which lies outside the data folder.
  // Only the link itself may go.
  fs::create_directory_symlink(home.root() / "outside", home.data_dir() / "link");

  EXPECT_TRUE(host::purge_user_data_if_asked({"app", "--purge-userdata"}));
  // symlink_status does not follow links, so even a dangling link left in the folder's place would
  // count as still there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(home.data_dir())));
  EXPECT_EQ(host_test::read_bytes(home.root() / "outside" / "keep.txt"), "mine");

  // Nothing there to remove is no failure either.
  EXPECT_TRUE(host::purge_user_data_if_asked({"app", "--purge-userdata"}));
}
#endif

}  // namespace
