// Transfers sent together into one folder, as two windows or two drops send them: each call
// chooses its names before any of them writes (held at a door until all have chosen), and
// still no item replaces another that the user did not choose to replace; nor does a plain
// move replace what arrives at its target while it copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fs_services/commands.h"
#include "fs_services/transfer_fixtures.h"
#include "platform/fault_injection.h"
#include "support/command_harness.h"
#include "support/fault_scope.h"
#include "support/gate.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::fault_injection::Call;
using test_support::ScratchFolder;

constexpr int calls = 6;

struct SentTogether {
  const char* label;
  bool move;
  bool folders;
  const char* conflict;
  bool target_there;             // the destination holds an item of the sources' name beforehand
  const char* destination_disk;  // a move onto another disk copies
  // The first call of each transfer on the destination once its names are chosen.
  Call held_at;
  std::ptrdiff_t names_after;
  std::uint64_t skipped;
};

void PrintTo(const SentTogether& sent, std::ostream* out) { *out << sent.label; }

// What an item holds: a file's bytes, or those of the one file in a folder.
std::string contents_of(const fs::path& item) {
  return test_support::read_file((fs::is_directory(item) ? item / "a.jpg" : item).string());
}

// The transfer command as a lane that keeps no order among its calls runs it: the lanes run
// calls whose paths meet one after another, but calls whose names meet only once numbered
// ("x.txt" becoming "x (2).txt" beside a source named "x (2).txt") run side by side, and
// other programs write into the folder too. Here every call chooses its names at once.
dispatch::CommandTable transfers_side_by_side() {
  const auto ordered = test_support::table_of(fs_services::add_transfer_commands);
  const auto* row = ordered.find("transfer_items");
  dispatch::CommandTable table;
  table.add_touching(row->name, dispatch::Runs::FileWork, row->scope, row->body, row->op);
  return table;
}

class TransfersSentTogether : public testing::TestWithParam<SentTogether> {};

TEST_P(TransfersSentTogether, ReplaceNothingTheUserDidNotChoose) {
  const auto& param = GetParam();
  ScratchFolder scratch;
  ScratchFolder target_side(param.destination_disk);
  const std::string name = param.folders ? "photos" : "x.txt";
  const std::string destination = target_side.make_folder("dst");
  if (param.target_there) target_side.write(param.folders ? "dst/photos/a.jpg" : "dst/x.txt", "there");
  std::vector<std::string> sources;
  for (int i = 0; i < calls; ++i) {
    const std::string folder = "src" + std::to_string(i) + "/";
    scratch.write(folder + (param.folders ? "photos/a.jpg" : "x.txt"), "item " + std::to_string(i));
    sources.push_back(scratch.path(folder + name));
  }

  test_support::CommandHarness harness(transfers_side_by_side());
  test_support::Gate door;
  test_support::FaultScope faults;
  faults.inject({param.held_at, destination, 0, calls, {}, [&] { door.pass(); }});
  std::vector<test_support::PendingCall> pending;
  for (int i = 0; i < calls; ++i) {
    pending.push_back(harness.send("transfer_items", Json{{"opId", "op-" + std::to_string(i)},
                                                          {"sources", {sources[i]}},
                                                          {"destination", destination},
                                                          {"isMove", param.move},
                                                          {"conflict", param.conflict}}));
  }
  door.wait_for_waiters(calls);
  door.open();
  std::uint64_t skipped = 0;
  for (const auto& call : pending) {
    const auto answer = call.wait();
    ASSERT_TRUE(answer.ok) << answer.error;
    skipped += answer.value["skipped"].get<std::uint64_t>();
  }
  faults.disarm();

  // Where each item's contents are now: every one in exactly one place, a copy's at its
  // source too.
  std::map<std::string, int> places;
  for (const auto& entry : fs::directory_iterator(destination)) ++places[contents_of(entry.path())];
  for (int i = 0; i < calls; ++i) {
    const std::string contents = "item " + std::to_string(i);
    const bool at_source = fs::exists(sources[i]);
    EXPECT_EQ(at_source, !param.move || places[contents] == 0) << sources[i];
    EXPECT_LE(places[contents], 1) << contents;
  }
  if (param.target_there) {
    EXPECT_EQ(places["there"], 1);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(destination), fs::directory_iterator()), param.names_after);
  EXPECT_EQ(skipped, param.skipped);
  EXPECT_FALSE(test_support::has_partial_files(scratch.root()));
  EXPECT_FALSE(test_support::has_partial_files(target_side.root()));
}

INSTANTIATE_TEST_SUITE_P(
    IntoOneFolder, TransfersSentTogether,
    testing::Values(
        SentTogether{"copy_files_rename", false, false, "rename", true, "/tmp", Call::CreateUnnamed, calls + 1, 0},
        SentTogether{"move_files_rename", true, false, "rename", true, "/tmp", Call::Rename, calls + 1, 0},
        SentTogether{"copy_folders_rename", false, true, "rename", true, "/tmp", Call::MakeFolder, calls + 1, 0},
        SentTogether{"move_folders_rename", true, true, "rename", true, "/tmp", Call::Rename, calls + 1, 0},
        SentTogether{"move_files_rename_onto_another_disk", true, false, "rename", true, "/dev/shm",
                     Call::CreateUnnamed, calls + 1, 0},
        SentTogether{"move_folders_rename_onto_another_disk", true, true, "rename", true, "/dev/shm", Call::MakeFolder,
                     calls + 1, 0},
        // The page sends "overwrite" when it found no conflict: nothing was chosen to be replaced.
        SentTogether{"copy_files_free_overwrite", false, false, "overwrite", false, "/tmp", Call::CreateUnnamed, calls,
                     0},
        SentTogether{"move_files_free_overwrite", true, false, "overwrite", false, "/tmp", Call::Rename, calls, 0},
        SentTogether{"copy_folders_free_overwrite", false, true, "overwrite", false, "/tmp", Call::MakeFolder, calls,
                     0},
        SentTogether{"copy_files_free_skip", false, false, "skip", false, "/tmp", Call::CreateUnnamed, 1, calls - 1},
        SentTogether{"move_files_free_skip", true, false, "skip", false, "/tmp", Call::Rename, 1, calls - 1},
        SentTogether{"copy_folders_free_skip", false, true, "skip", false, "/tmp", Call::MakeFolder, 1, calls - 1},
        SentTogether{"move_files_free_skip_onto_another_disk", true, false, "skip", false, "/dev/shm",
                     Call::CreateUnnamed, 1, calls - 1},
        SentTogether{"move_folders_free_skip_onto_another_disk", true, true, "skip", false, "/dev/shm",
                     Call::MakeFolder, 1, calls - 1}),
    [](const auto& info) { return std::string(info.param.label); });

// A plain move onto another disk copies: an item that arrives at its target meanwhile stays,
// and so does the source, which the answer names.
TEST(PlainMove, KeepsWhatArrivesAtItsTargetWhileItCopies) {
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "folder" : "file");
    ScratchFolder scratch;
    ScratchFolder target_side("/dev/shm");
    const std::string name = folder ? "photos" : "x.txt";
    const std::string inside = folder ? "/a.jpg" : "";
    scratch.write(name + inside, "moved");
    const std::string destination = target_side.make_folder("dst");
    test_support::CommandHarness harness(test_support::table_of(fs_services::add_file_system_commands));
    test_support::FaultScope faults;
    faults.inject({folder ? Call::MakeFolder : Call::CreateUnnamed, destination, 0, 1, {}, [&] {
                     target_side.write("dst/" + name + inside, "arrived");
                   }});
    const auto answer = harness.call(
        "move_items", Json{{"opId", "op-1"}, {"sources", {scratch.path(name)}}, {"destination", destination}});
    faults.disarm();
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, "Cannot move: " + name + " already exists in " + destination);
    EXPECT_EQ(test_support::read_file(scratch.path(name + inside)), "moved");
    EXPECT_EQ(test_support::read_file(target_side.path("dst/" + name + inside)), "arrived");
    EXPECT_FALSE(test_support::has_partial_files(target_side.root()));
  }
}

}  // namespace
