// The calls a transfer makes, counted through the fault seam: a move within one disk looks at
// nothing below its sources, a copy into a free target never gives its bytes a name before
// they are whole, and a clone the file system refused is not asked for again.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "fs_services/transfer_engine.h"
#include "fs_services/transfer_fixtures.h"
#include "platform/fault_injection.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::fault_injection::Call;
using test_support::ScratchFolder;
using test_support::TrackedRun;

// Counts the calls of `call` on paths holding `path_part` while armed.
class CallCount {
 public:
  CallCount(Call call, std::string path_part, std::function<void()> before = {})
      : number_(platform::fault_injection::inject({call, std::move(path_part), 0, 0, {}, std::move(before)})) {}
  ~CallCount() { platform::fault_injection::clear(); }
  std::uint64_t seen() const { return platform::fault_injection::fired(number_); }

 private:
  std::size_t number_;
};

void write_tree(const ScratchFolder& scratch, const std::string& folder, int files) {
  for (int i = 0; i < files; ++i) {
    scratch.write(folder + "/d" + std::to_string(i % 3) + "/deeper/f" + std::to_string(i), std::string(100 + i, 'x'));
  }
}

TEST(TransferCalls, AMoveWithinOneDiskLooksAtNothingBelowItsSources) {
  ScratchFolder scratch;
  write_tree(scratch, "src/tree", 30);
  const std::string file = scratch.write("src/single.txt", "single");
  scratch.make_folder("dst");
  const std::string below = scratch.path("src/tree/");
  TrackedRun run;
  std::uint64_t looked = 0, listed = 0;
  {
    const CallCount status(Call::Status, "/tree/");
    const CallCount listing(Call::ListFolder, "/tree");
    auto moved = fs_services::run_transfer(
        {{scratch.path("src/tree"), file}, scratch.path("dst"), true, fs_services::ConflictMode::Overwrite},
        run.tracker());
    ASSERT_TRUE(moved) << moved.error().text;
    looked = status.seen();
    listed = listing.seen();
  }
  EXPECT_EQ(looked, 0u);
  EXPECT_EQ(listed, 0u);
  EXPECT_EQ(test_support::tree_of(scratch.path("dst/tree")).size(), 30u + 3 + 3);
  // Each renamed source counts as one item.
  EXPECT_EQ(run.events().back()["files_done"], 2);
  EXPECT_EQ(run.events().back()["files_total"], 2);
}

TEST(TransferCalls, ACopyIntoAFreeTargetNamesNoTemporary) {
  for (const char* target_parent : {"/tmp", "/dev/shm"}) {
    SCOPED_TRACE(target_parent);
    ScratchFolder source_side;
    ScratchFolder target_side(target_parent);
    write_tree(source_side, "tree", 12);
    source_side.write("tree/large.bin", std::string(3 * 1024 * 1024 + 5, 'l'));
    target_side.make_folder("dst");
    std::set<std::string> named;
    TrackedRun run;
    {
      // Before each write of the copy, what names the target holds.
      const CallCount writes(Call::Write, target_side.path("dst"), [&] {
        for (const auto& entry : fs::recursive_directory_iterator(target_side.path("dst"))) {
          const std::string name = entry.path().filename().string();
          if (name.find(".partial") != std::string::npos) named.insert(name);
        }
      });
      auto copied = fs_services::run_transfer(
          {{source_side.path("tree")}, target_side.path("dst"), false, fs_services::ConflictMode::Overwrite},
          run.tracker());
      ASSERT_TRUE(copied) << copied.error().text;
      EXPECT_GT(writes.seen(), 13u);
    }
    EXPECT_EQ(named, std::set<std::string>{});
    EXPECT_EQ(test_support::read_file(target_side.path("dst/tree/large.bin")), std::string(3 * 1024 * 1024 + 5, 'l'));
  }
}

TEST(TransferCalls, ARefusedCloneIsNotAskedForAgain) {
  ScratchFolder scratch;
  const int files = 40;
  write_tree(scratch, "src/tree", files);
  scratch.make_folder("dst");
  TrackedRun run;
  std::uint64_t writes_seen = 0;
  {
    // A clone is a write into the target, as is each in-kernel copy of a small file.
    const CallCount writes(Call::Write, scratch.path("dst/"));
    auto copied = fs_services::run_transfer(
        {{scratch.path("src/tree")}, scratch.path("dst"), false, fs_services::ConflictMode::Overwrite}, run.tracker());
    ASSERT_TRUE(copied) << copied.error().text;
    writes_seen = writes.seen();
  }
  // One write a file where the clone works or was refused before, and a refusal for each
  // copying thread at most (each may meet it before the first notes it).
  EXPECT_LE(writes_seen, static_cast<std::uint64_t>(files) + 8);
}

}  // namespace
