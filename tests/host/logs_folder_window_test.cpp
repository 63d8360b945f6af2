// The logs folder on a desktop that has no program for folders (no file manager registered, as
// under a bare window manager): this program, a file manager itself, shows it in its window
// "main", as a second launch naming the folder would. A program of its own, since GIO reads
// once per process where the desktop keeps its programs.
#include <gtest/gtest.h>

#include "fs_services/scoped_env.h"
#include "host/fresh_home.h"
#include "host/host_table.h"
#include "support/command_harness.h"
#include "support/eventually.h"
#include "support/scratch_folder.h"

namespace {

TEST(LogsFolderWithoutFileManager, IsShownInTheMainWindow) {
  host_test::FreshHome home;
  const test_support::ScratchFolder bare_desktop;
  const test_support::ScopedEnv programs("XDG_DATA_DIRS", bare_desktop.root().c_str());
  const test_support::ScopedEnv defaults("XDG_CONFIG_DIRS", bare_desktop.root().c_str());
  test_support::CommandHarness harness(host_test::host_table());
  const auto main = harness.shell.add_window("main");

  const auto opened = harness.call("open_logs_folder", Json::object());
  ASSERT_TRUE(opened.ok) << opened.error;
  EXPECT_TRUE(std::filesystem::is_directory(home.logs_dir()));
  const auto events = harness.shell.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "open-target");
  EXPECT_EQ(events[0].second, (Json{{"path", home.logs_dir().string()}, {"select", false}}));
  EXPECT_TRUE(test_support::eventually([&] { return main->focused == 1; }));
}

}  // namespace
