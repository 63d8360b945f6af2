// The system's reports of changes in one folder, on a real folder.
#include "platform/folder_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/inotify_instances.h"
#include "support/scratch_folder.h"

namespace {

using Kind = platform::FolderChange::Kind;
using test_support::ScratchFolder;

// The changes already reported; the bound only keeps a broken watch from hanging the test.
std::vector<platform::FolderChange> reported(platform::FolderEvents& events) {
  auto changes = events.wait(std::chrono::seconds(10));
  EXPECT_TRUE(changes.has_value()) << changes.error().text;
  // A failed wait is already noted above; the empty list lets the caller's own checks run without
  // reading a missing value.
  return changes ? *changes : std::vector<platform::FolderChange>{};
}

std::vector<std::string> names_of(const std::vector<platform::FolderChange>& changes) {
  std::vector<std::string> names;
  for (const auto& change : changes) names.push_back(change.name);
  return names;
}

class FolderEventsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Made before the watch opens, so its creation is not among the reports a test reads.
    folder.make_folder("sub");
    auto opened = platform::FolderEvents::open(folder.root());
    ASSERT_TRUE(opened.has_value()) << opened.error().text;
    events = std::move(*opened);
  }

  ScratchFolder folder;
  // Declared after the folder and so destroyed before it, which closes the watch while the folder
  // still stands.
  std::unique_ptr<platform::FolderEvents> events;
};

TEST_F(FolderEventsTest, ReportsEntriesCreatedRenamedAndRemoved) {
  folder.write("a.txt");
  auto created = reported(*events);
  ASSERT_FALSE(created.empty());
  EXPECT_EQ(created.front().kind, Kind::created);
  // One write may cause several reports, so the count is left open: three changes are compared
  // with three times "a.txt".
  EXPECT_EQ(names_of(created), std::vector<std::string>(created.size(), "a.txt"));

  std::filesystem::rename(folder.path("a.txt"), folder.path("b.txt"));
  auto renamed = reported(*events);
  // A rename within the folder arrives as two changes, the old name leaving and then the new one
  // arriving.
  ASSERT_EQ(renamed.size(), 2u);
  EXPECT_EQ(renamed[0].kind, Kind::moved_out);
  EXPECT_EQ(renamed[0].name, "a.txt");
  EXPECT_EQ(renamed[1].kind, Kind::moved_in);
  EXPECT_EQ(renamed[1].name, "b.txt");

  std::filesystem::remove(folder.path("b.txt"));
  auto removed = reported(*events);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].kind, Kind::removed);
  EXPECT_EQ(removed[0].name, "b.txt");
}

TEST_F(FolderEventsTest, ChangesBelowASubfolderAreNotReported) {
  folder.write("sub/inner.txt");
  folder.make_folder("sub/deeper");
  folder.write("sub/deeper/deepest.txt");
  std::filesystem::remove(folder.path("sub/inner.txt"));
  // Reports come in order: the marker's is the first one after the changes below.
  folder.write("marker");
  auto changes = reported(*events);
  ASSERT_FALSE(changes.empty());
  // A report from below "sub" would show up as another name ahead of or among the markers.
  EXPECT_EQ(names_of(changes), std::vector<std::string>(changes.size(), "marker"));
}

TEST_F(FolderEventsTest, TheFolderGoingEndsTheReports) {
  std::filesystem::remove(folder.path("sub"));
  // Reads the report of the removal first, so that the next wait returns only what the folder's
  // own move causes.
  EXPECT_EQ(names_of(reported(*events)), std::vector<std::string>{"sub"});
  std::filesystem::rename(folder.root(), folder.root() + "-moved");
  auto changes = reported(*events);
  // Moved back before the assertions, since a failed ASSERT would leave the test with the folder
  // under the wrong name.
  std::filesystem::rename(folder.root() + "-moved", folder.root());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].kind, Kind::folder_gone);
  // The change concerns the watched folder itself, so there is no entry to name.
  EXPECT_EQ(changes[0].name, "");
}

TEST_F(FolderEventsTest, AnInterruptEndsAWaitWithNothing) {
  events->interrupt();
  // The interrupt comes before the wait and must be remembered until then: without a time limit,
  // and with nothing changing, a lost one would leave this call waiting forever. The result is an
  // empty list, not an error.
  auto changes = events->wait(std::nullopt);
  ASSERT_TRUE(changes.has_value()) << changes.error().text;
  EXPECT_TRUE(changes->empty());
}

TEST_F(FolderEventsTest, ClosingGivesTheWatchBack) {
  // Counted while the fixture's watch is open, so closing it must bring the number down by exactly
  // one.
  const int while_open = test_support::open_inotify_instances();
  events.reset();
  EXPECT_EQ(test_support::open_inotify_instances(), while_open - 1);
}

TEST(FolderEvents, OnlyAFolderCanBeWatched) {
  ScratchFolder folder;
  folder.write("file.txt");
  const int before = test_support::open_inotify_instances();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {folder.path("file.txt"), "not a folder: " + folder.path("file.txt")},
      {folder.path("missing"), "cannot watch " + folder.path("missing") + ": No such file or directory (os error 2)"},
  };
  for (const auto& [path, error] : cases) {
    auto opened = platform::FolderEvents::open(path);
    ASSERT_FALSE(opened.has_value()) << path;
    EXPECT_EQ(opened.error().text, error);
  }
  // Neither refusal may leave an inotify instance open, whether the path is a file or missing.
  EXPECT_EQ(test_support::open_inotify_instances(), before);
}

}  // namespace
