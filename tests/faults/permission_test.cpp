// A permission refused on one item of many (injected: as root, CI is never refused). The run
// stops at that item with the system's text; what was done stays done and nothing is lost.
#include <gtest/gtest.h>

#include <filesystem>

#include "fs_services/archive_jobs.h"
#include "fs_services/plain_transfer.h"
#include "fs_services/transfer_engine.h"
#include "fs_services/transfer_fixtures.h"
#include "support/fault_scope.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::fault_injection::Call;
using platform::fault_injection::Error;
using test_support::FaultScope;
using test_support::ScratchFolder;
using test_support::TrackedRun;
using test_support::tree_of;
using Tree = std::map<std::string, std::string>;

constexpr const char* denied = "Permission denied (os error 13)";

const std::vector<std::string> names = {"a.txt", "b.txt", "sub/c.txt", "sub/d.txt", "e.txt"};

struct RefusalCase {
  const char* label;
  Call call;
  const char* refused;  // the item refused
  bool moving;
  const char* expected;  // the run's error text
};

class RefusedItem : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedItem, StopsWithTheSystemTextAndLosesNothing) {
  const auto& refusal = GetParam();
  ScratchFolder scratch;
  std::vector<std::string> sources;
  for (const auto& name : names) scratch.write("src/" + name, name);
  for (const char* top : {"a.txt", "b.txt", "sub", "e.txt"}) sources.push_back(scratch.path(std::string("src/") + top));
  // Another volume, so that a move copies and deletes instead of renaming.
  ScratchFolder memory("/dev/shm");
  TrackedRun run;
  FaultScope faults;
  faults.inject({refusal.call, refusal.refused, 0, 0, Error::AccessDenied, {}});
  auto result = fs_services::run_transfer(
      {sources, memory.root(), refusal.moving, fs_services::ConflictMode::Overwrite}, run.tracker());
  faults.disarm();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text, refusal.expected);
  EXPECT_FALSE(test_support::has_partial_files(memory.root()));
  for (const auto& name : names) {
    const bool at_source = fs::exists(scratch.path("src/" + name));
    const bool at_target = fs::exists(memory.path(name));
    EXPECT_TRUE(at_source || at_target) << name;
    if (!refusal.moving) {
      EXPECT_TRUE(at_source) << name;
    }
    if (at_target) {
      EXPECT_EQ(test_support::read_file(memory.path(name)), name);
    }
  }
  // Items after the refused one may have been under way by then (the sources share the copying
  // threads, as the files of one folder do): each is whole where it is, as checked above.
}

INSTANTIATE_TEST_SUITE_P(
    CopyAndMove, RefusedItem,
    testing::Values(
        RefusalCase{"CopyOpen", Call::Open, "src/sub/c.txt", false,
                    "Cannot open c.txt: Permission denied (os error 13)"},
        RefusalCase{"MoveOpen", Call::Open, "src/sub/c.txt", true,
                    "Cannot open c.txt: Permission denied (os error 13)"},
        RefusalCase{"CopyCreate", Call::Create, "c.txt", false, "Cannot create c.txt: Permission denied (os error 13)"},
        RefusalCase{"MoveFolder", Call::MakeFolder, "/sub", true, "Cannot create dir: Permission denied (os error 13)"},
        RefusalCase{"MoveList", Call::ListFolder, "src/sub", true, "Cannot read dir: Permission denied (os error 13)"},
        // The file is copied but its source cannot go: it is then in both places.
        RefusalCase{"MoveRemove", Call::Remove, "src/sub/c.txt", true,
                    "Cannot remove source after move: Permission denied (os error 13)"}),
    [](const auto& info) { return info.param.label; });

TEST(RefusedItemSimpleCommands, MoveItemsStopsAtTheRefusedFileAndKeepsIt) {
  ScratchFolder scratch;
  for (const auto& name : names) scratch.write("src/" + name, name);
  ScratchFolder memory("/dev/shm");
  FaultScope faults;
  faults.inject({Call::Open, "src/b.txt", 0, 0, Error::AccessDenied, {}});
  auto result = fs_services::move_items(
      {scratch.path("src/a.txt"), scratch.path("src/b.txt"), scratch.path("src/e.txt")}, memory.root());
  faults.disarm();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text, std::string("Cannot move: ") + denied);
  EXPECT_EQ(tree_of(memory.root()), (Tree{{"a.txt", "a.txt"}}));
  EXPECT_EQ(test_support::read_file(scratch.path("src/b.txt")), "b.txt");
  EXPECT_EQ(test_support::read_file(scratch.path("src/e.txt")), "e.txt");
}

struct UnreadableSource {
  const char* label;
  Call call;
  const char* refused;  // below src/
};

class UnreadableWhilePacking : public testing::TestWithParam<UnreadableSource> {};

// A folder that cannot be listed or a file that cannot be read fails the packing with its path;
// no archive is left that would look whole without it, and an old one stays as it was.
TEST_P(UnreadableWhilePacking, FailsNamingThePathAndLeavesNoArchive) {
  const auto& unreadable = GetParam();
  ScratchFolder scratch;
  for (const auto& name : names) scratch.write("src/" + name, name);
  scratch.write("src/sub/large.bin", std::string(1536 * 1024, 'l'));
  scratch.write("src/sub/empty.txt", "");
  scratch.write("old.zip", "old archive");
  const std::string refused = scratch.path(std::string("src/") + unreadable.refused);
  for (const std::string& dest : {scratch.path("out.zip"), scratch.path("old.zip")}) {
    TrackedRun run;
    FaultScope faults;
    faults.inject({unreadable.call, refused, 0, 0, Error::AccessDenied, {}});
    auto result = fs_services::create_archive_worker({{scratch.path("src")}, dest, "zip", {}}, run.tracker());
    faults.disarm();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, "Cannot read " + refused + ": " + denied);
  }
  EXPECT_EQ(tree_of(scratch.root()).size(), names.size() + 5) << "the sources, the old archive and nothing else";
  EXPECT_EQ(test_support::read_file(scratch.path("old.zip")), "old archive");
}

INSTANTIATE_TEST_SUITE_P(Archives, UnreadableWhilePacking,
                         testing::Values(UnreadableSource{"Folder", Call::ListFolder, "sub"},
                                         UnreadableSource{"SmallFile", Call::Open, "sub/d.txt"},
                                         UnreadableSource{"EmptyFile", Call::Open, "sub/empty.txt"},
                                         UnreadableSource{"LargeFile", Call::Open, "sub/large.bin"}),
                         [](const auto& info) { return info.param.label; });

}  // namespace
