// What a transfer answers of what it did: where each source went and which item it made there,
// what stayed and why, and, where a failure stopped it, what it carried and what it did not.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "fs_services/item_identity.h"
#include "fs_services/transfer_engine.h"
#include "fs_services/transfer_fixtures.h"
#include "support/fault_scope.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using fs_services::ConflictMode;
using fs_services::TransferRequest;
using fs_services::TransferResult;
using platform::fault_injection::Call;
using platform::fault_injection::Error;
using test_support::FaultScope;
using test_support::ScratchFolder;
using test_support::TrackedRun;
using Tree = std::map<std::string, std::string>;

// Runs a transfer that is expected to give an answer. A function that returns a value cannot use
// ASSERT, so on an error the test is marked failed and goes on with an empty result. A failure
// partway through a run comes inside a result that holds a value, so the check here does not
// notice it.
TransferResult reported(const TransferRequest& request) {
  TrackedRun run;
  auto result = fs_services::run_transfer_reporting(request, run.tracker());
  EXPECT_TRUE(result) << result.error().text;
  return result.value_or(TransferResult{});
}

// source name → name it got, each with the identity of the item standing there now.
std::map<std::string, std::string> placed_names(const TransferResult& result) {
  std::map<std::string, std::string> names;
  for (const auto& placed : result.placed) {
    EXPECT_EQ(fs_services::identity_of(placed.path), placed.identity) << placed.path;
    // Only the last part of each path is kept: src/a.txt placed at dst/a (2).txt becomes a.txt → a
    // (2).txt. Sources of one call therefore need different names, or the later would overwrite
    // the earlier in the map.
    names[fs::path(placed.source).filename().string()] = fs::path(placed.path).filename().string();
  }
  return names;
}

// Keeps order and duplicates, so a comparison with a vector also checks the order in which the
// paths were reported.
std::vector<std::string> file_names(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  for (const auto& path : paths) names.push_back(fs::path(path).filename().string());
  return names;
}

TEST(TransferAnswer, NamesWhatEachSourceBecameAndWhatStayed) {
  struct Case {
    const char* label;
    bool moving;
    ConflictMode mode;
    // Narrows Overwrite to the names in the set. With only a.txt in it, b.txt stays behind
    // although its name is taken and the mode is to overwrite.
    std::optional<std::set<std::string>> replace_names;
    std::map<std::string, std::string> placed;
    // File names in the order of the sources, since they are compared as a vector.
    std::vector<std::string> stayed;
  };
  // Each case meets the same folders: a.txt and b.txt are taken in dst, c.txt and d are free. Skip
  // therefore leaves a.txt and b.txt and moves the other two, while Rename places all four, the
  // first two as "a (2).txt" and "b (2).txt".
  const std::vector<Case> cases = {
      {"keep both",
       false,
       ConflictMode::Rename,
       std::nullopt,
       {{"a.txt", "a (2).txt"}, {"b.txt", "b (2).txt"}, {"c.txt", "c.txt"}, {"d", "d"}},
       {}},
      {"skip", true, ConflictMode::Skip, std::nullopt, {{"c.txt", "c.txt"}, {"d", "d"}}, {"a.txt", "b.txt"}},
      // b.txt came after the question, which asked only about a.txt.
      {"replace what was asked",
       false,
       ConflictMode::Overwrite,
       std::set<std::string>{"a.txt"},
       {{"a.txt", "a.txt"}, {"c.txt", "c.txt"}, {"d", "d"}},
       {"b.txt"}},
      {"replace what was asked, moving",
       true,
       ConflictMode::Overwrite,
       std::set<std::string>{"a.txt"},
       {{"a.txt", "a.txt"}, {"c.txt", "c.txt"}, {"d", "d"}},
       {"b.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchFolder scratch;
    std::vector<std::string> sources;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d/inner.txt"})
      scratch.write(std::string("src/") + name, "new");
    // The source is the folder d and not the file in it, so it is answered as one placed item.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d"})
      sources.push_back(scratch.path(std::string("src/") + name));
    scratch.write("dst/a.txt", "asked about");
    scratch.write("dst/b.txt", "another call's");
    // Read before the run, because a move leaves nothing at this path to ask about. c.txt serves
    // for this because its name is free in dst, so both moving cases carry it.
    const auto moved_identity = fs_services::identity_of(scratch.path("src/c.txt"));
    TransferRequest request{sources, scratch.path("dst"), c.moving, c.mode};
    request.replace_names = c.replace_names;
    const auto result = reported(request);
    EXPECT_EQ(placed_names(result), c.placed);
    EXPECT_EQ(file_names(result.stayed), c.stayed);
    // The count has to agree with the list: 0 for keep both, 2 for skip and 1 where only a.txt may
    // be replaced.
    EXPECT_EQ(result.skipped, c.stayed.size());
    EXPECT_FALSE(result.failure);
    if (c.replace_names) {
      // The names alone would not show a b.txt that was replaced and still reported as stayed; its
      // bytes do.
      EXPECT_EQ(test_support::read_file(scratch.path("dst/b.txt")), "another call's");
    }
    // A move by rename keeps the item: its identity is the source's.
    if (c.moving) {
      EXPECT_EQ(fs_services::identity_of(scratch.path("dst/c.txt")), moved_identity);
    }
  }
}

// The name is free when the run starts and is taken only at the moment of creation, so looking at
// the target beforehand cannot be enough to pass.
TEST(TransferAnswer, AnItemTakingANameWhileTheCopyRunsStaysNamed) {
  ScratchFolder scratch;
  const std::string b = scratch.write("src/b.txt", "ours");
  const std::string c = scratch.write("src/c.txt", "ours");
  scratch.make_folder("dst");
  FaultScope faults;
  // Another call puts its own b.txt there just before this copy makes it.
  faults.inject({Call::Create, "dst/", 0, 0, std::nullopt, [&] {
                   // The check keeps a later matching call from writing "theirs" again, which
                   // would hide a copy that had wrongly put "ours" there.
                   if (!fs::exists(scratch.path("dst/b.txt"))) scratch.write("dst/b.txt", "theirs");
                 }});
  const auto result = reported({{b, c}, scratch.path("dst"), false, ConflictMode::Skip});
  faults.disarm();
  EXPECT_EQ(placed_names(result), (std::map<std::string, std::string>{{"c.txt", "c.txt"}}));
  // What stayed is named by its source path, not by the path of the item that took the name.
  EXPECT_EQ(result.stayed, std::vector<std::string>{b});
  EXPECT_EQ(result.skipped, 1u);
  EXPECT_EQ(test_support::read_file(scratch.path("dst/b.txt")), "theirs");
}

TEST(TransferAnswer, LeavesAloneASourceThatIsNotTheItemExpected) {
  ScratchFolder scratch;
  const std::string mine = scratch.write("there/mine.txt", "moved there");
  const std::string other = scratch.write("there/other.txt", "took the name");
  const auto mine_identity = fs_services::identity_of(mine);
  TransferRequest request{{mine, other}, scratch.path("home"), true, ConflictMode::Skip};
  scratch.make_folder("home");
  // The identities go with the sources by position: mine.txt gets the one its item really has,
  // other.txt one that does not match. Only the first may then be moved.
  request.expected_identities = {*mine_identity, "0:0"};
  const auto result = reported(request);
  EXPECT_EQ(placed_names(result), (std::map<std::string, std::string>{{"mine.txt", "mine.txt"}}));
  // A source with another identity is answered in a list of its own, and the run goes on with the
  // rest and still succeeds.
  EXPECT_EQ(result.other_items, std::vector<std::string>{other});
  EXPECT_EQ(test_support::read_file(other), "took the name");
  EXPECT_FALSE(fs::exists(scratch.path("home/other.txt")));
}

// The files below `root` by relative path.
std::set<std::string> files_below(const std::string& root) {
  std::set<std::string> files;
  for (const auto& [name, bytes] : test_support::tree_of(root)) {
    // tree_of gives a folder the text "<dir>" in place of bytes, so a file holding exactly that
    // text would be left out here too.
    if (bytes != "<dir>") files.insert(name);
  }
  return files;
}

TEST(TransferAnswer, AFailureSaysWhatWasCarriedAndWhatWasNot) {
  for (const bool moving : {false, true}) {
    SCOPED_TRACE(moving ? "move" : "copy");
    // From memory to disk: a move copies and deletes instead of renaming.
    ScratchFolder memory("/dev/shm");
    ScratchFolder scratch;
    const std::vector<std::string> names = {"part1.bin", "part2.bin", "part3.bin", "part4.bin", "part5.bin"};
    for (const auto& name : names) memory.write("src/big/" + name, std::string(1000, 'x'));
    scratch.make_folder("dst");
    FaultScope faults;
    // Only part4.bin is refused, so the other four may or may not arrive, depending on how far the
    // threads had come.
    faults.inject({Call::Open, "src/big/part4.bin", 0, 0, Error::AccessDenied, {}});
    TrackedRun run;
    auto result = fs_services::run_transfer_reporting(
        {{memory.path("src/big")}, scratch.path("dst"), moving, ConflictMode::Skip}, run.tracker());
    faults.disarm();
    // The call itself succeeds and carries the failure inside its answer; otherwise what was done
    // before the failure could not be told.
    ASSERT_TRUE(result) << result.error().text;
    ASSERT_TRUE(result->failure);
    EXPECT_EQ(result->failure->text, "Cannot open part4.bin: Permission denied (os error 13)");
    // What really stands in the target is the measure for the counts and paths below. If three
    // files arrived, carried must be 3 and not_carried 5 - 3 = 2.
    const auto carried = files_below(scratch.path("dst/big"));
    // Which files were under way when part4.bin failed is the copying threads' own.
    EXPECT_LT(carried.size(), names.size());
    EXPECT_EQ(result->carried, carried.size());
    EXPECT_EQ(result->not_carried, names.size() - carried.size());
    std::set<std::string> carried_names;
    for (const auto& path : result->carried_paths) carried_names.insert(fs::path(path).filename().string());
    EXPECT_EQ(carried_names, carried);
    // The folder made is where the source went, in part.
    EXPECT_EQ(placed_names(*result), (std::map<std::string, std::string>{{"big", "big"}}));
    if (moving) {
      const auto stayed = file_names(result->still_at_source);
      // A moved file must be gone from the source and one not carried must still be there, so the
      // list has to match what the source folder holds now.
      EXPECT_EQ(std::set<std::string>(stayed.begin(), stayed.end()), files_below(memory.path("src/big")));
      // The set above would hide a path listed twice; the size of the vector does not.
      EXPECT_EQ(stayed.size(), names.size() - carried.size());
    } else {
      // A copy leaves all its sources in place, so this list stays empty even though files were
      // not carried; not_carried alone tells of those.
      EXPECT_TRUE(result->still_at_source.empty());
    }
  }
}

}  // namespace
