// Transfers sent together into one folder, as two windows or two drops send them: each call
// chooses its names before any of them writes (held at a door until all have chosen), and
// still no item replaces another that the user did not choose to replace.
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
  bool target_there;  // the destination holds an item of the sources' name beforehand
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

class TransfersSentTogether : public testing::TestWithParam<SentTogether> {};

TEST_P(TransfersSentTogether, ReplaceNothingTheUserDidNotChoose) {
  const auto& param = GetParam();
  ScratchFolder scratch;
  const std::string name = param.folders ? "photos" : "x.txt";
  const std::string destination = scratch.make_folder("dst");
  if (param.target_there) scratch.write(param.folders ? "dst/photos/a.jpg" : "dst/x.txt", "there");
  std::vector<std::string> sources;
  for (int i = 0; i < calls; ++i) {
    const std::string folder = "src" + std::to_string(i) + "/";
    scratch.write(folder + (param.folders ? "photos/a.jpg" : "x.txt"), "item " + std::to_string(i));
    sources.push_back(scratch.path(folder + name));
  }

  test_support::CommandHarness harness(test_support::table_of(fs_services::add_transfer_commands));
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
}

INSTANTIATE_TEST_SUITE_P(
    IntoOneFolder, TransfersSentTogether,
    testing::Values(
        SentTogether{"copy_files_rename", false, false, "rename", true, Call::CreateUnnamed, calls + 1, 0},
        SentTogether{"move_files_rename", true, false, "rename", true, Call::Rename, calls + 1, 0},
        SentTogether{"copy_folders_rename", false, true, "rename", true, Call::MakeFolder, calls + 1, 0},
        SentTogether{"move_folders_rename", true, true, "rename", true, Call::Rename, calls + 1, 0},
        // The page sends "overwrite" when it found no conflict: nothing was chosen to be replaced.
        SentTogether{"copy_files_free_overwrite", false, false, "overwrite", false, Call::CreateUnnamed, calls, 0},
        SentTogether{"move_files_free_overwrite", true, false, "overwrite", false, Call::Rename, calls, 0},
        SentTogether{"copy_folders_free_overwrite", false, true, "overwrite", false, Call::MakeFolder, calls, 0},
        SentTogether{"copy_files_free_skip", false, false, "skip", false, Call::CreateUnnamed, 1, calls - 1},
        SentTogether{"move_files_free_skip", true, false, "skip", false, Call::Rename, 1, calls - 1},
        SentTogether{"copy_folders_free_skip", false, true, "skip", false, Call::MakeFolder, 1, calls - 1}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
