// Folders that vanish or grow while they are listed, searched, sized or moved, and a source
// file that changes while it is copied. Each answers once with what it could see, and
// nothing that was there is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "fs_services/archive_jobs.h"
#include "fs_services/directory_listing.h"
#include "fs_services/file_search.h"
#include "fs_services/plain_transfer.h"
#include "fs_services/transfer_engine.h"
#include "fs_services/transfer_fixtures.h"
#include "platform/file_read.h"
#include "support/fault_scope.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::fault_injection::Call;
using test_support::FaultScope;
using test_support::read_file;
using test_support::ScratchFolder;
using test_support::TrackedRun;
using test_support::tree_of;
using Tree = std::map<std::string, std::string>;

// Two folders "a" and "b" of `count` files each, "x<i>.txt" holding `i` bytes.
void two_folders(const ScratchFolder& scratch, int count) {
  // Both folders get the same file names, so a test that must tell them apart compares paths, not
  // names. With a count of 10 each folder holds 1 + 2 + ... + 10 = 55 bytes, the sum the size test
  // relies on.
  for (const char* folder : {"a", "b"}) {
    for (int i = 1; i <= count; ++i)
      scratch.write(std::string(folder) + "/x" + std::to_string(i) + ".txt", std::string(i, 'x'));
  }
}

// The closure owns its copy of the path, since it runs later, when the fault fires inside the call
// under test.
std::function<void()> remove_folder(std::string path) {
  return [path] { fs::remove_all(path); };
}

// `scratch` is captured by reference and must outlive the fault that holds this closure; the
// folder name and count are copied. The names start with "new", so they never clash with the "x"
// files, and each file adds 3 bytes.
std::function<void()> add_files(const ScratchFolder& scratch, std::string folder, int count) {
  return [&scratch, folder, count] {
    for (int i = 0; i < count; ++i) scratch.write(folder + "/new" + std::to_string(i) + ".txt", "new");
  };
}

// A set drops order and repeats: tests built on it check which names were listed, not how often.
std::set<std::string> names_of(const std::vector<fs_services::FileEntry>& entries) {
  std::set<std::string> names;
  for (const auto& entry : entries) names.insert(entry.name);
  return names;
}

// Counts from 1, as two_folders does, so numbered(3) is x1.txt, x2.txt and x3.txt. Change the two
// together.
std::set<std::string> numbered(int count, const std::string& prefix = "x") {
  std::set<std::string> names;
  for (int i = 1; i <= count; ++i) names.insert(prefix + std::to_string(i) + ".txt");
  return names;
}

TEST(ChangingFolderListing, VanishingPartWayGivesOnlyEntriesThatWereThere) {
  ScratchFolder scratch;
  two_folders(scratch, 20);
  FaultScope faults;
  // Five status calls below "a/" pass, and just before the sixth the hook removes the folder,
  // once. The empty error field means the call itself is not made to fail; it simply meets the
  // changed tree.
  faults.inject({Call::Status, scratch.path("a/"), 5, 1, {}, remove_folder(scratch.path("a"))});
  auto listed = fs_services::read_directory(scratch.path("a"), true);
  faults.disarm();
  ASSERT_TRUE(listed) << listed.error().text;
  const auto names = names_of(*listed);
  // This shows that the removal took effect during the listing: had the hook not fired, all 20
  // names would be here. How many survive is left open, and none at all would pass too.
  EXPECT_LT(names.size(), 20u);
  for (const auto& name : names) EXPECT_EQ(numbered(20).count(name), 1u) << name;
}

TEST(ChangingFolderListing, GrowingPartWayStillGivesEveryEntryThatWasThere) {
  ScratchFolder scratch;
  two_folders(scratch, 20);
  FaultScope faults;
  faults.inject({Call::Status, scratch.path("a/"), 5, 1, {}, add_files(scratch, "a", 30)});
  auto listed = fs_services::read_directory(scratch.path("a"), true);
  faults.disarm();
  ASSERT_TRUE(listed) << listed.error().text;
  const auto names = names_of(*listed);
  // Only the 20 earlier files are required. The 30 new ones may or may not be listed, depending on
  // how far the listing had got, so the next check merely allows their names.
  for (const auto& name : numbered(20)) EXPECT_EQ(names.count(name), 1u) << name;
  for (const auto& name : names) EXPECT_TRUE(name.starts_with("x") || name.starts_with("new")) << name;
}

TEST(ChangingFolderSearch, AVanishingFolderLeavesTheOthersFound) {
  // A fixed name for the searched folder, which the query must not match.
  ScratchFolder scratch(fs::temp_directory_path().string(), "root");
  two_folders(scratch, 10);
  FaultScope faults;
  // With no calls skipped, the hook runs before the first listing of "b", after the search has
  // begun but before any file in "b" can be seen.
  faults.inject({Call::ListFolder, scratch.path("b"), 0, 1, {}, remove_folder(scratch.path("b"))});
  const auto found = fs_services::search_files(scratch.root(), "x", 1000, {}).entries;
  faults.disarm();
  std::set<std::string> in_a;
  for (const auto& entry : found) {
    // The folder "b" itself may still be reported, as its parent could be listed before it went. A
    // file inside it may not.
    EXPECT_TRUE(entry.path.starts_with(scratch.path("a/")) || entry.path == scratch.path("b")) << entry.path;
    if (entry.path.starts_with(scratch.path("a/"))) in_a.insert(entry.name);
  }
  EXPECT_EQ(in_a, numbered(10));
}

TEST(ChangingFolderSearch, AGrowingFolderStillGivesEveryEarlierMatch) {
  // A fixed name for the searched folder, which the query must not match.
  ScratchFolder scratch(fs::temp_directory_path().string(), "root");
  two_folders(scratch, 10);
  FaultScope faults;
  faults.inject({Call::ListFolder, scratch.path("b"), 0, 1, {}, add_files(scratch, "b", 40)});
  const auto found = fs_services::search_files(scratch.root(), "x", 1000, {}).entries;
  faults.disarm();
  std::set<std::string> paths;
  // Paths are collected because x1.txt exists in both folders; by name alone, a match lost from
  // "b" would be hidden by its twin in "a".
  for (const auto& entry : found) paths.insert(entry.path);
  for (const char* folder : {"a/", "b/"}) {
    for (const auto& name : numbered(10)) EXPECT_EQ(paths.count(scratch.path(folder + name)), 1u) << folder << name;
  }
}

TEST(ChangingFolderSize, CountsWhatWasThereWhileItVanishesOrGrows) {
  const std::uint64_t one_folder = 10 * 11 / 2;  // x1..x10 hold 1..10 bytes
  {
    ScratchFolder scratch;
    two_folders(scratch, 10);
    FaultScope faults;
    faults.inject({Call::ListFolder, scratch.path("b"), 0, 1, {}, remove_folder(scratch.path("b"))});
    // "b" is gone before it is listed, so only the 55 bytes of "a" are left to count.
    EXPECT_EQ(fs_services::calculate_dir_size(scratch.root()), one_folder);
  }
  {
    ScratchFolder scratch;
    two_folders(scratch, 10);
    FaultScope faults;
    faults.inject({Call::ListFolder, scratch.path("b"), 0, 1, {}, add_files(scratch, "b", 5)});
    // The five new files are in place before "b" is listed, so the sum is exact: 2 * 55 + 5 * 3 =
    // 125.
    EXPECT_EQ(fs_services::calculate_dir_size(scratch.root()), 2 * one_folder + 5 * 3);
  }
}

// A file created in the source folder while it is moved is never deleted unseen.
class FolderGrowingWhileMoved : public testing::TestWithParam<bool> {};

// Runs once through run_transfer and once through move_items, which must both keep the late file.
TEST_P(FolderGrowingWhileMoved, KeepsTheLateFile) {
  const bool with_progress = GetParam();
  ScratchFolder scratch;
  for (int i = 1; i <= 5; ++i) scratch.write("src/tree/sub/f" + std::to_string(i), "f");
  // The target is in memory, on another file system than a temporary folder on disk, so the move
  // has to copy and then delete. A plain rename would carry the late file along and leave nothing
  // to test.
  ScratchFolder memory("/dev/shm");
  FaultScope faults;
  // Once the copy has listed the sub-folder, a file appears in it.
  faults.inject(
      {Call::Open, scratch.path("src/tree/sub/f3"), 0, 1, {}, [&] { scratch.write("src/tree/sub/late", "late"); }});
  if (with_progress) {
    TrackedRun run;
    auto moved = fs_services::run_transfer(
        {{scratch.path("src/tree")}, memory.root(), true, fs_services::ConflictMode::Overwrite}, run.tracker());
    ASSERT_TRUE(moved) << moved.error().text;
  } else {
    auto moved = fs_services::move_items({scratch.path("src/tree")}, memory.root());
    ASSERT_TRUE(moved) << moved.error().text;
  }
  faults.disarm();
  // Either place will do: the late file may be left behind in the source or be carried over. Only
  // its absence from both is a loss.
  const bool kept = fs::exists(scratch.path("src/tree/sub/late")) || fs::exists(memory.path("tree/sub/late"));
  EXPECT_TRUE(kept);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(read_file(memory.path("tree/sub/f" + std::to_string(i))), "f") << i;
}

INSTANTIATE_TEST_SUITE_P(TransferAndSimpleMove, FolderGrowingWhileMoved, testing::Bool(),
                         [](const auto& info) { return info.param ? "Transfer" : "MoveItems"; });

// One way to alter the source in mid-copy. `change` gets the path of the source, and `expected`
// works out from the old content what the file holds afterwards. As `expected` is a plain function
// pointer, its lambda cannot capture anything.
struct SourceChange {
  const char* label;
  std::function<void(const std::string&)> change;
  std::string (*expected)(const std::string& before);
};

class SourceChangingDuringCopy : public testing::TestWithParam<std::tuple<SourceChange, bool>> {};

TEST_P(SourceChangingDuringCopy, TheTargetIsNeverAMixOfOldAndNew) {
  const auto& [change, moving] = GetParam();
  ScratchFolder scratch;
  // Just over 3 MiB, with a different letter after the first MiB.
  const std::string before = std::string(1024 * 1024, 'o') + std::string(2 * 1024 * 1024 + 3, 'p');
  const std::string source = scratch.write("src/big.bin", before);
  ScratchFolder memory("/dev/shm");
  TrackedRun run;
  FaultScope faults;
  // Once the copy has read its first chunk: the attempts at an in-kernel clone and range copy
  // (each a write into the target) come before it.
  faults.inject({Call::Write, memory.root(), 2, 1, {}, [&] { change.change(source); }});
  auto copied =
      fs_services::run_transfer({{source}, memory.root(), moving, fs_services::ConflictMode::Overwrite}, run.tracker());
  faults.disarm();
  ASSERT_TRUE(copied) << copied.error().text;
  // The target must match the content after the change, so a clean copy of the old bytes fails as
  // well. "Appended" expects 3,145,735 bytes, "Rewritten" only 13.
  const std::string after = change.expected(before);
  const std::string target = read_file(memory.path("big.bin"));
  EXPECT_EQ(target.size(), after.size());
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes of content, as
  // EXPECT_EQ would.
  EXPECT_TRUE(target == after);
  if (!moving) {
    EXPECT_TRUE(read_file(source) == after);
  }
  if (moving) {
    EXPECT_FALSE(fs::exists(source));
  }
}

// The temporary stream closes at the end of the statement, so the new bytes are in the file before
// the hook returns and the copy goes on.
const SourceChange appended{"Appended", [](const std::string& path) { std::ofstream(path, std::ios::app) << "tail"; },
                            [](const std::string& before) { return before + "tail"; }};
// Truncating keeps the same file but makes it far shorter than the size the copy started with.
const SourceChange rewritten{"Rewritten",
                             [](const std::string& path) { std::ofstream(path, std::ios::trunc) << "short and new"; },
                             [](const std::string&) { return std::string("short and new"); }};

// Two changes times copy and move give four tests, named AppendedCopy, AppendedMove, RewrittenCopy
// and RewrittenMove.
INSTANTIATE_TEST_SUITE_P(CopyAndMove, SourceChangingDuringCopy,
                         testing::Combine(testing::Values(appended, rewritten), testing::Bool()), [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  (std::get<1>(info.param) ? "Move" : "Copy");
                         });

// A file the walk found may be a pipe by the time it is read: packing names it at once rather
// than wait for a writer, small files (compressed ahead) and large ones (streamed) alike.
TEST(ChangingTreePacking, AFileThatBecameAPipeFailsThePackingAtOnce) {
  for (const std::string name : {"small.txt", "large.bin"}) {
    SCOPED_TRACE(name);
    ScratchFolder scratch;
    scratch.write("src/small.txt", "small");
    scratch.write("src/large.bin", std::string(1536 * 1024, 'l'));
    const std::string swapped = scratch.path("src/" + name);
    TrackedRun run;
    FaultScope faults;
    // The swap happens just before the first open of this file, when it has already been found as
    // a regular one. The file is removed first because mkfifo fails on a path that exists. Nothing
    // ever opens the pipe for writing, so an ordinary blocking open for reading would hang the
    // test.
    faults.inject({Call::Open, swapped, 0, 1, std::nullopt, [swapped] {
                     fs::remove(swapped);
                     ::mkfifo(swapped.c_str(), 0600);
                   }});
    auto result =
        fs_services::create_archive_worker({{scratch.path("src")}, scratch.path("out.zip"), "zip", {}}, run.tracker());
    faults.disarm();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, "Cannot read " + swapped + ": " + platform::kNotARegularFile);
    // The failed packing must not leave an archive under its final name.
    EXPECT_FALSE(fs::exists(scratch.path("out.zip")));
  }
}

}  // namespace
