// Copying and moving with real files: conflict policies, numbered names, refusals, links,
// moves across volumes, the times copies keep, cancellation and the events a run sends.
#include "fs_services/transfer_engine.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <filesystem>

#ifndef _WIN32
#include "fs_services/dated_entries.h"
#endif
#include "fs_services/transfer_fixtures.h"
#include "support/scratch_folder.h"
#include "support/system_error_text.h"

namespace {

namespace fs = std::filesystem;
using fs_services::ConflictMode;
using fs_services::TransferRequest;
using test_support::ScratchFolder;
using test_support::TrackedRun;
using test_support::tree_of;
using Tree = std::map<std::string, std::string>;

// A cancelled run also comes back as a success with `cancelled` set, so this helper serves the
// cancelling tests too. On an error it records the failure with the error's text and returns an
// empty result, because `EXPECT_TRUE` does not end the test. Tests that expect a refusal call
// `run_transfer` themselves.
fs_services::TransferResult transfer(TransferRequest request, TrackedRun& run) {
  auto result = fs_services::run_transfer(request, run.tracker());
  EXPECT_TRUE(result) << result.error().text;
  return result.value_or(fs_services::TransferResult{});
}

// One name clash and how it must end. `folders` picks between a clash of two `photos` folders and
// a clash of two `notes.txt` files. `expected_destination` is everything below `dst` after the
// run, so old entries that must survive have to be listed as well.
struct ConflictCase {
  const char* label;
  ConflictMode mode;
  bool folders;
  Tree expected_destination;
  std::uint64_t skipped;
};

class ConflictPolicy : public testing::TestWithParam<ConflictCase> {};

// Each clash has entries on one side only as well as entries on both: `b.jpg` is new, `c.jpg` is
// old and `a.jpg` is in both. That is what tells merging a folder apart from replacing it, since a
// replaced folder would lose `c.jpg`.
TEST_P(ConflictPolicy, ResolvesNameClashesInTheDestination) {
  const auto& param = GetParam();
  ScratchFolder scratch;
  if (param.folders) {
    scratch.write("src/photos/a.jpg", "new a");
    scratch.write("src/photos/b.jpg", "new b");
    scratch.write("dst/photos/a.jpg", "old a");
    scratch.write("dst/photos/c.jpg", "old c");
  } else {
    scratch.write("src/notes.txt", "new");
    scratch.write("dst/notes.txt", "old");
  }
  const std::string source = scratch.path(param.folders ? "src/photos" : "src/notes.txt");
  TrackedRun run;
  // The request is filled by position: the sources, the destination folder, whether to move, and
  // the conflict mode. The inner braces around `source` make a list of one, and the destination is
  // the folder that receives the item, not the item's new path.
  const auto result = transfer({{source}, scratch.path("dst"), false, param.mode}, run);
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(result.skipped, param.skipped);
  // Whole trees are compared, so an extra entry fails the case just as a missing one does.
  EXPECT_EQ(tree_of(scratch.path("dst")), param.expected_destination);
  EXPECT_FALSE(test_support::has_partial_files(scratch.root()));
}

// The folder cases show the level at which each mode decides. Overwrite goes inside and settles
// file by file, while Rename and Skip decide once for the folder itself. So `folder_rename` puts
// both new files below `photos (2)` and leaves `photos` alone, and `folder_skip` reports 1 skipped
// although two files stayed behind.
INSTANTIATE_TEST_SUITE_P(
    FilesAndFolders, ConflictPolicy,
    testing::Values(
        ConflictCase{"file_overwrite", ConflictMode::Overwrite, false, {{"notes.txt", "new"}}, 0},
        ConflictCase{"file_rename", ConflictMode::Rename, false, {{"notes.txt", "old"}, {"notes (2).txt", "new"}}, 0},
        ConflictCase{"file_skip", ConflictMode::Skip, false, {{"notes.txt", "old"}}, 1},
        ConflictCase{
            "folder_overwrite_merges",
            ConflictMode::Overwrite,
            true,
            {{"photos", "<dir>"}, {"photos/a.jpg", "new a"}, {"photos/b.jpg", "new b"}, {"photos/c.jpg", "old c"}},
            0},
        ConflictCase{"folder_rename",
                     ConflictMode::Rename,
                     true,
                     {{"photos", "<dir>"},
                      {"photos/a.jpg", "old a"},
                      {"photos/c.jpg", "old c"},
                      {"photos (2)", "<dir>"},
                      {"photos (2)/a.jpg", "new a"},
                      {"photos (2)/b.jpg", "new b"}},
                     0},
        ConflictCase{"folder_skip",
                     ConflictMode::Skip,
                     true,
                     {{"photos", "<dir>"}, {"photos/a.jpg", "old a"}, {"photos/c.jpg", "old c"}},
                     1}),
    [](const auto& info) { return std::string(info.param.label); });

// The match is exact in case: `Skip` with a capital gives no mode at all instead of a default, so
// a caller has to handle the empty answer.
TEST(ConflictModeText, EachTextNamesItsMode) {
  EXPECT_EQ(fs_services::conflict_mode_from("skip"), ConflictMode::Skip);
  EXPECT_EQ(fs_services::conflict_mode_from("rename"), ConflictMode::Rename);
  EXPECT_EQ(fs_services::conflict_mode_from("overwrite"), ConflictMode::Overwrite);
  EXPECT_EQ(fs_services::conflict_mode_from("Skip"), std::nullopt);
}

TEST(FreeDestinationPath, NumbersTheStemAndKeepsTheLastExtension) {
  ScratchFolder scratch;
  // Both `notes.txt` and `notes (2).txt` are made, so the search has to step past a number already
  // in use and reach 3. The files are empty because existence alone makes a name taken.
  for (const char* name : {"archive.tar.gz", ".gitignore", "photos.2020", "README", "notes.txt", "notes (2).txt"}) {
    scratch.write(name, "");
  }
  // The number goes before the last dot, so `archive.tar.gz` splits into `archive.tar` and `.gz`.
  // A dot that opens the name starts no extension, which is why `.gitignore` gets its number at
  // the end, and `.2020` counts as an extension like any other. `fresh.txt` is free and comes back
  // without a number.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"archive.tar.gz", "archive.tar (2).gz"}, {".gitignore", ".gitignore (2)"},
      {"photos.2020", "photos (2).2020"},       {"README", "README (2)"},
      {"notes.txt", "notes (3).txt"},           {"fresh.txt", "fresh.txt"},
  };
  // The search asks this callback about full paths, not bare names. Whether a name is taken is
  // thus the caller's decision, which lets a caller count more than what is on disk.
  const fs_services::PathTaken taken = [](const std::string& path) { return fs::exists(path); };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(fs_services::free_destination_path(scratch.root(), name, taken), scratch.path(expected)) << name;
  }
}

// When the destination is the folder the source already lies in, the clash is with the source
// itself. Overwriting would replace a file with itself and skipping would do nothing, so each mode
// makes a numbered duplicate, and Skip reports 0 skipped.
TEST(TransferIntoOwnFolder, GivesNumberedNamesInEveryMode) {
  for (auto mode : {ConflictMode::Overwrite, ConflictMode::Skip, ConflictMode::Rename}) {
    ScratchFolder scratch;
    const std::string notes = scratch.write("notes.txt", "n");
    TrackedRun first, second;
    EXPECT_EQ(transfer({{notes}, scratch.root(), false, mode}, first).skipped, 0u);
    // The second run meets the first one's `notes (2).txt` and must go on to 3 instead of
    // replacing it, in Overwrite mode too.
    transfer({{notes}, scratch.root(), false, mode}, second);
    EXPECT_EQ(tree_of(scratch.root()), (Tree{{"notes.txt", "n"}, {"notes (2).txt", "n"}, {"notes (3).txt", "n"}}));
  }
  ScratchFolder scratch;
  const std::string notes = scratch.write("notes.txt", "n");
  TrackedRun run;
  // A move into the own folder follows the same rule: the file ends up as `notes (2).txt` and the
  // old name is gone. Skip is used here because it is the mode most likely to leave the file where
  // it was.
  transfer({{notes}, scratch.root(), true, ConflictMode::Skip}, run);
  EXPECT_EQ(tree_of(scratch.root()), (Tree{{"notes (2).txt", "n"}}));
}

TEST(TransferPlanning, RefusesBeforeTouchingAnything) {
  ScratchFolder scratch;
  // This source is valid and stands first in each list below. If the checks ran source by source
  // during the copying, it would already be at the destination when the bad one was met, so it
  // shows that all sources are checked up front.
  const std::string first = scratch.write("first.txt", "1");
  const std::string folder = scratch.make_folder("tree/inner/deeper");
  fs::create_symlink(scratch.path("tree/inner"), scratch.path("link-into-tree"));
  scratch.make_folder("out");
  // Four ways for a destination to lie inside the source `tree`: the folder itself, a folder
  // deeper down, a link that leads into it, and a path below that link whose last part does not
  // exist yet. The last two cannot be found by comparing path texts; links have to be resolved
  // first, as far as the path exists.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{first, scratch.path("tree")}, scratch.path("tree")},
      {{first, scratch.path("tree")}, scratch.path("tree/inner/deeper")},
      {{first, scratch.path("tree")}, scratch.path("link-into-tree")},
      {{first, scratch.path("tree")}, scratch.path("link-into-tree/deeper/new")},
  };
  for (const auto& [sources, destination] : cases) {
    TrackedRun run;
    // Copy and move share one tracker here, which works because a refused run sends nothing. The
    // check after the loop therefore covers both, and it holds even for the opening event.
    for (bool move : {false, true}) {
      auto result = fs_services::run_transfer({sources, destination, move, ConflictMode::Overwrite}, run.tracker());
      ASSERT_FALSE(result) << destination;
      EXPECT_EQ(result.error().text, "Cannot copy a folder into itself");
    }
    EXPECT_TRUE(run.events().empty());
  }
  // Neither path ends in a name that the target could take: `/` has no last part, and the last
  // part of `tree/..` is `..`. Joined to the destination, `..` would point at the parent of `out`.
  for (const std::string& nameless : {std::string("/"), scratch.path("tree/..")}) {
    TrackedRun run;
    auto result = fs_services::run_transfer({{first, nameless}, scratch.path("out"), false, ConflictMode::Overwrite},
                                            run.tracker());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, "Cannot get filename");
  }
  // The valid first source must not have been copied before the nameless second one was refused.
  EXPECT_TRUE(fs::is_empty(scratch.path("out")));
  EXPECT_TRUE(fs::exists(first));
}

// A link standing where the source goes: the copy must never write through it into the source.
struct LinkAtTargetCase {
  const char* label;
  // Picks what `src/x` is: true gives a folder holding `a` and `sub/b`, false a single file. The
  // outcome depends on it, because a folder is merged into what a link leads to while a file takes
  // the link's place.
  bool folder;
  bool move;
  const char* link;         // made below the scratch folder
  const char* link_target;  // relative to the link's folder
  // True means that the run must end in an error before its first event, with the source and the
  // link as they were. False means that it must succeed.
  bool refused;
  Tree after;  // the whole scratch folder
};

class LinkAtTarget : public testing::TestWithParam<LinkAtTargetCase> {};

TEST_P(LinkAtTarget, NeverWritesThroughItIntoTheSource) {
  const auto& param = GetParam();
  ScratchFolder scratch;
  // Only files are listed, as writing `src/x/sub/b` makes the folders above it. Their contents
  // begin with "whole" so that a file cut to nothing by a write onto itself shows in the tree
  // comparison.
  const Tree folder_source = {{"src/x/a", "whole a"}, {"src/x/sub/b", "whole b"}};
  for (const auto& [name, bytes] : param.folder ? folder_source : Tree{{"src/x", "whole x"}})
    scratch.write(name, bytes);
  // Made in each case, even where no link leads to it, so that the expected trees can share one
  // base.
  scratch.make_folder("elsewhere/x");
  // The parent of the link decides how deep the clash lies. For `dst/x` this makes just `dst`, and
  // the source meets the link at once. For `dst/x/sub` it makes a real folder `dst/x`, so the
  // source is merged there and meets the link one level further down.
  fs::create_directories(fs::path(scratch.path(param.link)).parent_path());
  fs::create_symlink(param.link_target, scratch.path(param.link));
  TrackedRun run;
  auto result = fs_services::run_transfer(
      {{scratch.path("src/x")}, scratch.path("dst"), param.move, ConflictMode::Overwrite}, run.tracker());
  if (param.refused) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, "Cannot copy a folder into itself");
    EXPECT_TRUE(run.events().empty());
  } else {
    EXPECT_TRUE(result) << result.error().text;
  }
  // The tree covers source, destination and `elsewhere` together, so a write that went through the
  // link shows up wherever it landed. Links are listed with their own target text and not
  // followed, so a link replaced by a folder would show as well.
  EXPECT_EQ(tree_of(scratch.root()), param.after);
  EXPECT_FALSE(test_support::has_partial_files(scratch.root()));
}

// The scratch folder before any link is made, with a folder as the source. The refused cases
// expect exactly this plus the link, which says that nothing was changed.
const Tree source_folder = {
    {"src", "<dir>"},           {"src/x", "<dir>"},     {"src/x/a", "whole a"},   {"src/x/sub", "<dir>"},
    {"src/x/sub/b", "whole b"}, {"elsewhere", "<dir>"}, {"elsewhere/x", "<dir>"}, {"dst", "<dir>"}};

// Inserting into a map keeps the value of a name that is already there. `more` can therefore add
// entries but not change one; to give an entry another value, take it out with `without` first.
Tree with(Tree tree, const Tree& more) {
  tree.insert(more.begin(), more.end());
  return tree;
}

// Takes out exactly the names given and nothing below them, so a caller that drops a folder has to
// list its contents too, as the case for the move to `elsewhere` does.
Tree without(Tree tree, const std::vector<std::string>& names) {
  for (const auto& name : names) tree.erase(name);
  return tree;
}

// The refused cases differ in where a write would land. With `dst/x` leading to `src/x/sub`, the
// file `src/x/a` would be written to `src/x/sub/a`, inside the tree being copied. With `dst/x/sub`
// leading to `src/x/sub`, the file `b` would be written onto itself, and a move would then delete
// the single copy.
INSTANTIATE_TEST_SUITE_P(
    FilesAndFolders, LinkAtTarget,
    testing::Values(LinkAtTargetCase{"folder_move_onto_link_to_itself", true, true, "dst/x", "../src/x", true,
                                     with(source_folder, {{"dst/x", "-> ../src/x"}})},
                    LinkAtTargetCase{"folder_copy_onto_link_to_itself", true, false, "dst/x", "../src/x", true,
                                     with(source_folder, {{"dst/x", "-> ../src/x"}})},
                    LinkAtTargetCase{"folder_copy_onto_link_into_itself", true, false, "dst/x", "../src/x/sub", true,
                                     with(source_folder, {{"dst/x", "-> ../src/x/sub"}})},
                    LinkAtTargetCase{"folder_move_onto_link_into_itself", true, true, "dst/x", "../src/x/sub", true,
                                     with(source_folder, {{"dst/x", "-> ../src/x/sub"}})},
                    LinkAtTargetCase{"folder_move_merging_into_link_below", true, true, "dst/x/sub", "../../src/x/sub",
                                     true,
                                     with(source_folder, {{"dst/x", "<dir>"}, {"dst/x/sub", "-> ../../src/x/sub"}})},
                    LinkAtTargetCase{"folder_copy_merging_into_link_below", true, false, "dst/x/sub", "../../src/x/sub",
                                     true,
                                     with(source_folder, {{"dst/x", "<dir>"}, {"dst/x/sub", "-> ../../src/x/sub"}})},
                    // A link to some other folder is merged into, as a folder there would be.
                    LinkAtTargetCase{"folder_move_onto_link_elsewhere", true, true, "dst/x", "../elsewhere/x", false,
                                     with(without(source_folder, {"src/x", "src/x/a", "src/x/sub", "src/x/sub/b"}),
                                          {{"dst/x", "-> ../elsewhere/x"},
                                           {"elsewhere/x/a", "whole a"},
                                           {"elsewhere/x/sub", "<dir>"},
                                           {"elsewhere/x/sub/b", "whole b"}})},
                    // A file replaces the link itself.
                    LinkAtTargetCase{"file_move_onto_link_to_itself",
                                     false,
                                     true,
                                     "dst/x",
                                     "../src/x",
                                     false,
                                     {{"src", "<dir>"},
                                      {"elsewhere", "<dir>"},
                                      {"elsewhere/x", "<dir>"},
                                      {"dst", "<dir>"},
                                      {"dst/x", "whole x"}}},
                    LinkAtTargetCase{"file_copy_onto_link_to_itself",
                                     false,
                                     false,
                                     "dst/x",
                                     "../src/x",
                                     false,
                                     {{"src", "<dir>"},
                                      {"src/x", "whole x"},
                                      {"elsewhere", "<dir>"},
                                      {"elsewhere/x", "<dir>"},
                                      {"dst", "<dir>"},
                                      {"dst/x", "whole x"}}}),
    [](const auto& info) { return std::string(info.param.label); });

// Overwrite applies to what stood at the destination before the run, not to what the run itself
// puts there. A name given to an earlier source counts as taken, so the second `a.txt` becomes `a
// (2).txt`, and the order of the sources decides which one keeps the plain name.
TEST(TransferPlanning, SameNamesFromDifferentFoldersNeverReplaceEachOther) {
  ScratchFolder scratch;
  const std::string one = scratch.write("one/a.txt", "first");
  const std::string two = scratch.write("two/a.txt", "second");
  scratch.make_folder("out");
  TrackedRun run;
  transfer({{one, two}, scratch.path("out"), false, ConflictMode::Overwrite}, run);
  EXPECT_EQ(tree_of(scratch.path("out")), (Tree{{"a.txt", "first"}, {"a (2).txt", "second"}}));
}

TEST(TransferOrder, ASourceThatAnEarlierOneReplacesIsCopiedAfterIt) {
  // The sources of one call share the copying threads, but one that meets an earlier one's
  // target still waits for it, as if they went one after another.
  ScratchFolder scratch;
  const std::string incoming = scratch.write("in/f.txt", "new");
  const std::string present = scratch.write("out/f.txt", "old");
  TrackedRun run;
  // The second source is the very file that the first one replaces. It also lies in the
  // destination already, so it becomes `f (2).txt`. Its content has to be "new": "old" would mean
  // that it was read before the first source had landed.
  transfer({{incoming, present}, scratch.path("out"), false, ConflictMode::Overwrite}, run);
  EXPECT_EQ(tree_of(scratch.path("out")), (Tree{{"f.txt", "new"}, {"f (2).txt", "new"}}));
}

// The link `up` leads from `tree/sub` back to `tree`, so a walk that followed it would go round in
// a circle. Both links must arrive with the same relative text, which then refers to the copied
// tree and no longer to the source.
TEST(TransferWalk, CopiesLinksAsLinksAndNeverFollowsFolderLinks) {
  ScratchFolder scratch;
  scratch.write("tree/sub/file.txt", "x");
  fs::create_directory_symlink("..", scratch.path("tree/sub/up"));
  fs::create_symlink("file.txt", scratch.path("tree/sub/alias"));
  TrackedRun run;
  transfer({{scratch.path("tree")}, scratch.path("out"), false, ConflictMode::Overwrite}, run);
  EXPECT_EQ(tree_of(scratch.path("out")), (Tree{{"tree", "<dir>"},
                                                {"tree/sub", "<dir>"},
                                                {"tree/sub/file.txt", "x"},
                                                {"tree/sub/up", "-> .."},
                                                {"tree/sub/alias", "-> file.txt"}}));
  // The three are `file.txt`, `up` and `alias`: a link counts as a file even when it leads to a
  // folder, and real folders do not count.
  EXPECT_EQ(run.events().back()["files_total"], 3);

  // A folder link chosen itself (the listing shows it as a folder) is copied as the link.
  fs::create_directory_symlink("tree/sub", scratch.path("to_sub"));
  TrackedRun link_run;
  // A source named in the request is not followed either. Its relative text is kept as it is, so
  // at the new place `tree/sub` is looked up from `out`.
  transfer({{scratch.path("to_sub")}, scratch.path("out"), false, ConflictMode::Overwrite}, link_run);
  EXPECT_EQ(tree_of(scratch.path("out")).at("to_sub"), "-> tree/sub");
}

TEST(TransferCopy, EmptyFoldersAreKeptAndNotCountedAsFiles) {
  ScratchFolder scratch;
  scratch.make_folder("tree/empty");
  scratch.write("tree/one.txt", "1");
  TrackedRun run;
  // Neither `new` nor `new/out` exists. For a folder source the missing destination folders are
  // made on the way, whereas a single file sent to a missing folder fails, as the next test shows.
  transfer({{scratch.path("tree")}, scratch.path("new/out"), false, ConflictMode::Overwrite}, run);
  EXPECT_EQ(tree_of(scratch.path("new/out")),
            (Tree{{"tree", "<dir>"}, {"tree/empty", "<dir>"}, {"tree/one.txt", "1"}}));
  // The opening event already carries the total, so the tree is counted before any copying is
  // reported.
  EXPECT_EQ(run.events().front()["files_total"], 1);
}

TEST(TransferCopy, FileIntoMissingFolderFailsAndLeavesNothing) {
  ScratchFolder scratch;
  const std::string file = scratch.write("a.txt", "a");
  TrackedRun run;
  auto result =
      fs_services::run_transfer({{file}, scratch.path("missing"), false, ConflictMode::Overwrite}, run.tracker());
  ASSERT_FALSE(result);
  EXPECT_TRUE(test_support::answers_system_error(result.error().text,
                                                 "Cannot create a.txt: ", "No such file or directory (os error 2)", 3));
  // The failed copy must not have made the destination folder as a side effect.
  EXPECT_FALSE(fs::exists(scratch.path("missing")));
}

TEST(TransferCopy, KeepsThePermissionBitsOfTheSource) {
  ScratchFolder scratch;
  const std::string script = scratch.write("run.sh", "#!/bin/sh\n");
  // The bits are replaced, not added, so the source has exactly these whatever the umask gave the
  // new file. The owner's execute bit is the telling one, since a file created in the usual way
  // does not have it.
  fs::permissions(script, fs::perms::owner_all | fs::perms::group_read, fs::perm_options::replace);
  TrackedRun run;
  transfer({{script}, scratch.root(), false, ConflictMode::Rename}, run);
  EXPECT_EQ(fs::status(scratch.path("run (2).sh")).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
}

// The writer that ended is a forked process.
#ifndef _WIN32
TEST(TransferCopy, ClearsTheTemporariesThatAKilledRunLeftInItsTargets) {
  // Two places are covered because the two sources write to different folders: `b.txt` goes
  // straight into `dst`, and `a.txt` goes into `dst/tree/sub`, which exists beforehand and is
  // merged into. The clearing has to reach both.
  ScratchFolder scratch;
  scratch.write("src/tree/sub/a.txt", "a");
  const std::string file = scratch.write("src/b.txt", "b");
  scratch.make_folder("dst/tree/sub");
  const std::string beside_file = test_support::temporary_of_ended_writer(scratch.path("dst/b.txt"));
  const std::string below = test_support::temporary_of_ended_writer(scratch.path("dst/tree/sub/a.txt"));
  // Another run, still going, is writing this one.
  const std::string live = platform::temporary_path_for(scratch.path("dst/tree/sub/a.txt"));
  // Here the test process itself is the writer still going. Its temporary belongs to the same
  // target as the abandoned one in `below`, so the run cannot clear by target name alone; it has
  // to tell whether the writer is alive, and must leave this content as it is.
  std::ofstream(live) << "being written";
  TrackedRun run;
  transfer({{scratch.path("src/tree"), file}, scratch.path("dst"), false, ConflictMode::Overwrite}, run);
  EXPECT_FALSE(fs::exists(beside_file));
  EXPECT_FALSE(fs::exists(below));
  EXPECT_EQ(test_support::read_file(live), "being written");
  EXPECT_EQ(test_support::read_file(scratch.path("dst/tree/sub/a.txt")), "a");
}
#endif

// A named pipe, and devices told apart by stat, are POSIX's.
#ifndef _WIN32
// Binds a local socket at `path`: a special file no copy can carry.
void make_socket(const std::string& path) {
  // The checks below are `ASSERT_*`, which need a function returning void and leave this function
  // alone: after a failure here the calling test goes on.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, because one byte must remain for the terminating zero. `copy` does not write
  // one; it comes from `address` having been zeroed. A path that fills the array exactly is
  // therefore refused.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Closing the descriptor does not remove the name that `bind` made, so the socket stays in the
  // folder as an entry for the walk to find.
  close(fd);
}

TEST(TransferMove, AcrossVolumesCopiesThenDeletesOnlyWhatWasCopied) {
  // A folder in memory and one on disk are on different devices.
  ScratchFolder memory("/dev/shm");
  // The default place of a scratch folder has to be on another device than `/dev/shm` for this
  // test to mean anything; the `ASSERT_NE` on the device numbers stops it otherwise.
  ScratchFolder disk;
  fs::create_directories(memory.path("tree/sub"));
  std::ofstream(memory.path("tree/sub/a.txt")) << "a";
  std::ofstream(memory.path("tree/b.bin")) << std::string(3 * 1024 * 1024, 'b');
  ASSERT_EQ(mkfifo(memory.path("tree/pipe").c_str(), 0600), 0);
  make_socket(memory.path("tree/sub/socket"));
  struct stat on_disk {
  }, in_memory{};
  ASSERT_EQ(stat(disk.root().c_str(), &on_disk), 0);
  ASSERT_EQ(stat(memory.root().c_str(), &in_memory), 0);
  // On a single device the move would be a plain rename that takes the socket along, and the
  // checks below would fail for a reason that has nothing to do with copying.
  ASSERT_NE(on_disk.st_dev, in_memory.st_dev);

  TrackedRun run;
  const auto result = transfer({{memory.path("tree")}, disk.root(), true, ConflictMode::Overwrite}, run);
  EXPECT_EQ(tree_of(disk.root()), (Tree{{"tree", "<dir>"},
                                        {"tree/sub", "<dir>"},
                                        {"tree/sub/a.txt", "a"},
                                        {"tree/pipe", "<other>"},
                                        {"tree/b.bin", std::string(3 * 1024 * 1024, 'b')}}));
  // The socket was not copied, so it and the folders holding it stay; the answer names it.
  EXPECT_EQ(tree_of(memory.path("tree")), (Tree{{"sub", "<dir>"}, {"sub/socket", "<other>"}}));
  ASSERT_EQ(result.left_out.size(), 1u);
  EXPECT_EQ(result.left_out[0].path, memory.path("tree/sub/socket"));
  EXPECT_EQ(result.left_out[0].reason, "a socket is not copied");
  // An entry left out because of its kind is counted as skipped too, even though no name clash
  // took place.
  EXPECT_EQ(result.skipped, 1u);
  const auto events = run.events();
  // The four are `a.txt`, `b.bin`, the pipe and the socket. An entry left out still counts as
  // done, otherwise the progress would stop at 3 of 4. The bytes come from the two regular files
  // alone: 3 MiB and 1.
  EXPECT_EQ(events.back()["files_done"], 4);
  EXPECT_EQ(events.back()["files_total"], 4);
  EXPECT_EQ(events.back()["bytes_done"], 3 * 1024 * 1024 + 1);
}

// A copy makes a FIFO a FIFO; a device (where this account may make one) or a socket is left
// out, counted and named with its reason, the rest copied.
TEST(TransferCopy, MakesFifosAndNamesEachSpecialFileLeftOut) {
  ScratchFolder scratch;
  scratch.write("src/tree/a.txt", "a");
  ASSERT_EQ(mkfifo(scratch.path("src/tree/pipe").c_str(), 0640), 0);
  make_socket(scratch.path("src/tree/socket"));
  // The expected entries are gathered while the sources are made, because the device depends on
  // the account: where `mknod` is refused, the socket is the one entry expected.
  std::map<std::string, std::string> left_out = {{scratch.path("src/tree/socket"), "a socket is not copied"}};
  if (mknod(scratch.path("src/tree/null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
    left_out[scratch.path("src/tree/null")] = "a character device is not copied";
  }
  scratch.make_folder("dst");
  TrackedRun run;
  const auto result = transfer({{scratch.path("src/tree")}, scratch.path("dst"), false, ConflictMode::Overwrite}, run);
  EXPECT_EQ(tree_of(scratch.path("dst")), (Tree{{"tree", "<dir>"}, {"tree/a.txt", "a"}, {"tree/pipe", "<other>"}}));
  struct stat pipe {};
  // `lstat` looks at the entry itself and does not open it; opening a pipe for reading could wait
  // for a writer that never comes.
  ASSERT_EQ(lstat(scratch.path("dst/tree/pipe").c_str(), &pipe), 0);
  EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
  // The umask can be read only by setting it, so it is set to 0 and put back at once. No file may
  // be created between the two calls.
  const mode_t mask = umask(0);
  umask(mask);
  // The copy's bits are the source's, less what the umask takes away. With a umask of 022 the 0640
  // stays 0640, and with 077 it becomes 0600.
  EXPECT_EQ(pipe.st_mode & 0777, 0640u & ~mask);
  // Collecting the entries in a map makes the comparison independent of the order in which they
  // were reported. The count checked after it would show an entry that was reported twice.
  std::map<std::string, std::string> reported;
  for (const auto& entry : result.left_out) reported[entry.path] = entry.reason;
  EXPECT_EQ(reported, left_out);
  EXPECT_EQ(result.skipped, left_out.size());
  Json answer = result;
  EXPECT_EQ(answer["leftOut"].size(), left_out.size());
}
#endif

// A folder can be removed only once it is empty, so the sources have to go from the deepest up:
// `deeper`, then `sub`, then `tree`. With a single level, a wrong order would not show.
TEST(TransferMove, AcrossVolumesLeavesNoEmptyFolderOfATwoLevelTree) {
  ScratchFolder memory("/dev/shm");
  ScratchFolder disk;
  memory.write("tree/sub/deeper/a.txt", "a");
  memory.write("tree/sub/b.txt", "b");
  memory.write("tree/c.txt", "c");
  TrackedRun run;
  const auto result = transfer({{memory.path("tree")}, disk.root(), true, ConflictMode::Overwrite}, run);
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(tree_of(disk.root()), (Tree{{"tree", "<dir>"},
                                        {"tree/sub", "<dir>"},
                                        {"tree/sub/deeper", "<dir>"},
                                        {"tree/sub/deeper/a.txt", "a"},
                                        {"tree/sub/b.txt", "b"},
                                        {"tree/c.txt", "c"}}));
  EXPECT_EQ(tree_of(memory.root()), Tree{});
}

// Every file of `names` is whole in exactly one of the two folders; no temporary is left.
void expect_each_file_in_one_place(const std::string& source, const std::string& target,
                                   const std::vector<std::string>& names, const std::string& label) {
  // A name found in both places means that a source outlived its finished copy, and a name found
  // in neither means that a file was lost. `EXPECT_NE` on the two flags catches both.
  for (const auto& name : names) {
    const bool at_source = fs::exists(source + "/" + name);
    const bool at_target = fs::exists(target + "/" + name);
    EXPECT_NE(at_source, at_target) << label << ": " << name;
    const std::string found = test_support::read_file((at_source ? source : target) + "/" + name);
    EXPECT_EQ(found, std::string(found.empty() ? 0 : found.size(), name.back())) << label << ": " << name;
  }
  EXPECT_FALSE(test_support::has_partial_files(source)) << label;
  EXPECT_FALSE(test_support::has_partial_files(target)) << label;
}

TEST(TransferMove, AcrossVolumesCancelledAnywhereKeepsEachFileInOnePlace) {
  const std::vector<std::string> names = {"tree/a", "tree/sub/b", "tree/sub/deeper/c", "tree/big/d", "tree/e"};
  // Each pass cancels one reading later, so the stop moves through the run: before the first file,
  // between files and inside the large one. Should a run end before its reading comes, all files
  // are at the target, which the check accepts too. Each pass builds its own folders, as the one
  // before has moved files away.
  for (int reading = 1; reading <= 12; ++reading) {
    ScratchFolder memory("/dev/shm");
    ScratchFolder disk;
    for (const auto& name : names) {
      // Files over the chunk size are copied in several steps, each a chance to cancel.
      const std::size_t size = name.find("big") != std::string::npos ? 3 * 1024 * 1024 + 7 : 1000;
      // The fill is the last letter of the name, and the five names end in five different letters.
      // Content that landed under another file's name would therefore be noticed.
      memory.write(name, std::string(size, name.back()));
    }
    TrackedRun run;
    run.cancel_at_reading(reading);
    transfer({{memory.path("tree")}, disk.root(), true, ConflictMode::Overwrite}, run);
    expect_each_file_in_one_place(memory.root(), disk.root(), names, "reading " + std::to_string(reading));
  }
}

TEST(TransferMove, WithinAVolumeSendsOneForcedEventPerRenamedItem) {
  ScratchFolder scratch;
  scratch.write("src/tree/a.txt", "aa");
  const std::string file = scratch.write("src/c.txt", "ccc");
  scratch.make_folder("dst");
  TrackedRun run;
  transfer({{scratch.path("src/tree"), file}, scratch.path("dst"), true, ConflictMode::Overwrite}, run);
  EXPECT_EQ(tree_of(scratch.path("dst")), (Tree{{"tree", "<dir>"}, {"tree/a.txt", "aa"}, {"c.txt", "ccc"}}));
  EXPECT_EQ(tree_of(scratch.path("src")), Tree{});
  // A rename carries no bytes and does not look inside a folder, so `tree` counts as one item
  // however much it holds, and both byte fields stay 0. The two items give four events: the
  // opening one, one for each rename, and the closing one, whose `current` is empty again.
  const std::vector<Json> expected = {
      {{"op_id", "op-1"},
       {"current", ""},
       {"files_done", 0},
       {"files_total", 2},
       {"bytes_done", 0},
       {"bytes_total", 0}},
      {{"op_id", "op-1"},
       {"current", "tree"},
       {"files_done", 1},
       {"files_total", 2},
       {"bytes_done", 0},
       {"bytes_total", 0}},
      {{"op_id", "op-1"},
       {"current", "c.txt"},
       {"files_done", 2},
       {"files_total", 2},
       {"bytes_done", 0},
       {"bytes_total", 0}},
      {{"op_id", "op-1"},
       {"current", ""},
       {"files_done", 2},
       {"files_total", 2},
       {"bytes_done", 0},
       {"bytes_total", 0}},
  };
  EXPECT_EQ(run.events(), expected);
}

// A source after one that had to be copied is counted before it is renamed: the progress
// ends at its totals.
TEST(TransferMove, RenamedAfterACopiedSourceEndsAtItsTotals) {
  ScratchFolder memory("/dev/shm");
  ScratchFolder disk;
  // This source must come first in the request. It crosses devices and has to be copied, which
  // puts the run into counting files and bytes before it reaches `tree`, a source that can simply
  // be renamed.
  const std::string across = memory.write("across.txt", "across");
  disk.write("src/tree/a.txt", "aa");
  disk.write("src/tree/sub/b.txt", "bbb");
  disk.make_folder("dst");
  TrackedRun run;
  transfer({{across, disk.path("src/tree")}, disk.path("dst"), true, ConflictMode::Overwrite}, run);
  EXPECT_EQ(tree_of(disk.path("dst")), (Tree{{"across.txt", "across"},
                                             {"tree", "<dir>"},
                                             {"tree/a.txt", "aa"},
                                             {"tree/sub", "<dir>"},
                                             {"tree/sub/b.txt", "bbb"}}));
  const auto last = run.events().back();
  // Here the renamed folder counts with its contents: `across.txt` has 6 bytes, `a.txt` 2 and
  // `b.txt` 3, making 3 files and 11 bytes. In a run made of renames alone, the same folder would
  // count as one item with no bytes.
  EXPECT_EQ(last["files_done"], 3);
  EXPECT_EQ(last["files_total"], 3);
  EXPECT_EQ(last["bytes_done"], 11);
  EXPECT_EQ(last["bytes_total"], 11);
}

TEST(TransferMove, OntoAnExistingFolderMergesAndRemovesTheSource) {
  ScratchFolder scratch;
  scratch.write("src/tree/a.txt", "new");
  scratch.write("dst/tree/a.txt", "old");
  scratch.write("dst/tree/keep.txt", "keep");
  TrackedRun run;
  // A rename cannot merge two folders, so the tree is copied into the waiting one and the source
  // is deleted afterwards. The result must be the same as for a rename where the source is
  // concerned: nothing is left below `src`.
  transfer({{scratch.path("src/tree")}, scratch.path("dst"), true, ConflictMode::Overwrite}, run);
  EXPECT_EQ(tree_of(scratch.path("dst")), (Tree{{"tree", "<dir>"}, {"tree/a.txt", "new"}, {"tree/keep.txt", "keep"}}));
  EXPECT_EQ(tree_of(scratch.path("src")), Tree{});
}

#ifndef _WIN32
struct TimesCase {
  const char* label;
  bool moving;
  bool across_disks;  // the sources in memory (/dev/shm), the destination on disk
  bool merging;       // a folder of the tree's name waits at the destination: even a move within one disk copies
};

class TransferTimes : public testing::TestWithParam<TimesCase> {};

// A copy keeps each entry's modification time, a move its access time too: files small and
// large, folders (set once their entries are in), links' own times, and sources of each kind.
TEST_P(TransferTimes, KeepTheSourcesTimes) {
  const auto& param = GetParam();
  ScratchFolder disk;
  ScratchFolder memory("/dev/shm");
  // Both scratch folders are made in each case, and this reference picks the one that holds the
  // sources. The destination is on `disk` every time, so crossing devices depends on this choice
  // alone.
  const ScratchFolder& source_side = param.across_disks ? memory : disk;
  source_side.write("src/tree/sub/a.txt", "a");
  source_side.write("src/tree/big.bin", std::string(3 * 1024 * 1024 / 2, 'b'));
  source_side.make_folder("src/tree/empty");
  source_side.make_link("src/tree/link", "sub/a.txt");
  source_side.write("src/top.txt", "top");
  source_side.make_link("src/top-link", "tree");
  disk.make_folder(param.merging ? "dst/tree" : "dst");
  std::vector<std::string> entries = {"tree",       "tree/sub",  "tree/sub/a.txt", "tree/big.bin",
                                      "tree/empty", "tree/link", "top.txt",        "top-link"};
  // The dates are set after everything has been written, since adding an entry to a folder changes
  // that folder's modification time. The run has the same problem on its side, which is why it can
  // date a folder only after filling it.
  test_support::date_entries(source_side.path("src"), entries);
  // The folder that waited there is merged into and keeps its own times.
  if (param.merging) entries.erase(entries.begin());
  // The expected times are read before the transfer, because a move leaves no source to read them
  // from. The last argument brings in the access times, which are compared for moves only.
  const auto expected = test_support::times_at(source_side.path("src"), entries, param.moving);

  TrackedRun run;
  const auto result =
      transfer({{source_side.path("src/tree"), source_side.path("src/top.txt"), source_side.path("src/top-link")},
                disk.path("dst"),
                param.moving,
                ConflictMode::Overwrite},
               run);
  ASSERT_FALSE(result.cancelled);
  EXPECT_EQ(test_support::times_at(disk.path("dst"), entries, param.moving), expected);
  if (param.moving) {
    EXPECT_EQ(tree_of(source_side.path("src")), Tree{});
  }
}

INSTANTIATE_TEST_SUITE_P(CopiesAndMoves, TransferTimes,
                         testing::Values(TimesCase{"copy_within_one_disk", false, false, false},
                                         TimesCase{"copy_onto_another_disk", false, true, false},
                                         TimesCase{"move_onto_another_disk", true, true, false},
                                         TimesCase{"move_merging_within_one_disk", true, false, true}),
                         [](const auto& info) { return std::string(info.param.label); });
#endif

TEST(TransferMove, AFailedFileKeepsItsSourceAndWhatStoodAtTheTarget) {
  ScratchFolder scratch;
  // Each file holds its own name as content, and `x` sorts between the other two, so there are
  // files on both sides of the failing one.
  for (const char* name : {"a.txt", "x", "z.txt"}) scratch.write(std::string("src/tree/") + name, name);
  // A folder where the file x goes makes its copy fail.
  scratch.write("dst/tree/x/inside.txt", "kept");
  TrackedRun run;
  auto result = fs_services::run_transfer(
      {{scratch.path("src/tree")}, scratch.path("dst"), true, ConflictMode::Overwrite}, run.tracker());
  ASSERT_FALSE(result);
  EXPECT_TRUE(
      test_support::answers_system_error(result.error().text, "Cannot create x: ", "Is a directory (os error 21)", 5));
  // The source of a failed file may not be deleted, and the folder that stood in its way keeps its
  // contents even in Overwrite mode: a file never replaces a folder.
  EXPECT_EQ(test_support::read_file(scratch.path("src/tree/x")), "x");
  EXPECT_EQ(test_support::read_file(scratch.path("dst/tree/x/inside.txt")), "kept");
  EXPECT_FALSE(test_support::has_partial_files(scratch.root()));
  for (const char* name : {"a.txt", "z.txt"}) {
    // Each file is in exactly one place, whole.
    const bool at_target = fs::exists(scratch.path(std::string("dst/tree/") + name));
    // How far the other files got before the failure is left open. Either place is right for them,
    // but not both and not neither.
    EXPECT_NE(at_target, fs::exists(scratch.path(std::string("src/tree/") + name))) << name;
  }
  // Event 0 is the opening one, whose `current` is empty by design. A later event with an empty
  // `current` would be the closing one, and a failed run must not send it.
  for (std::size_t i = 1; i < run.events().size(); ++i) EXPECT_NE(run.events()[i]["current"], "");
}

TEST(TransferProgressEvents, SmallCopySendsExactlyTheOpeningAndClosingEvents) {
  ScratchFolder scratch;
  const std::string file = scratch.write("a.txt", "hello");
  scratch.make_folder("out");
  TrackedRun run;
  transfer({{file}, scratch.path("out"), false, ConflictMode::Overwrite}, run);
  // Nothing is reported between the two events because the run's clock does not move in this test,
  // so the finished file falls under the throttle. The closing event is sent regardless and
  // carries the final counts, with 5 bytes for "hello".
  const std::vector<Json> expected = {
      {{"op_id", "op-1"},
       {"current", ""},
       {"files_done", 0},
       {"files_total", 1},
       {"bytes_done", 0},
       {"bytes_total", 5}},
      {{"op_id", "op-1"},
       {"current", ""},
       {"files_done", 1},
       {"files_total", 1},
       {"bytes_done", 5},
       {"bytes_total", 5}},
  };
  EXPECT_EQ(run.events(), expected);
}

// The cancel comes at the fourth reading, which is the second chunk's, so part of the 4 MiB has
// been written by then. That part must not be at the target's name: the old file may be replaced
// only when the new one is complete.
TEST(TransferCancel, MidFileLeavesNoPartialTargetAndKeepsTheOldOne) {
  for (bool move : {false, true}) {
    ScratchFolder scratch;
    const std::string big = scratch.write("big.bin", std::string(4 * 1024 * 1024, 'x'));
    scratch.write("out/big.bin", "previous");
    TrackedRun run;
    // Readings: creation, the opening event, then one per chunk written.
    run.cancel_at_reading(4);
    auto result = fs_services::run_transfer({{big}, scratch.path("out"), move, ConflictMode::Overwrite}, run.tracker());
    // Cancelling is a normal outcome, not an error; callers learn of it from the `cancelled` flag.
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->cancelled);
    EXPECT_EQ(tree_of(scratch.path("out")), (Tree{{"big.bin", "previous"}}));
    EXPECT_EQ(fs::file_size(big), 4u * 1024 * 1024);
    const auto events = run.events();
    // The opening event was sent before the cancel and stays the only one. A closing event would
    // tell the listener that the run had finished.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front()["files_done"], 0);
  }
}

TEST(TransferCancel, MidTreeLeavesOnlyFinishedFilesAndNoClosingEvent) {
  for (bool move : {false, true}) {
    ScratchFolder scratch;
    // Many small files make it likely that the cancel falls between files, and the large one gives
    // it a long file to fall into. The fill repeats after 26 letters, so `f1.txt` and `f27.txt`
    // hold the same.
    for (int i = 0; i < 40; ++i) scratch.write("tree/f" + std::to_string(i) + ".txt", std::string(100, 'a' + i % 26));
    scratch.write("tree/z/big.bin", std::string(3 * 1024 * 1024, 'z'));
    // An existing target folder makes a move copy instead of renaming.
    scratch.make_folder("out/tree");
    const Tree original = tree_of(scratch.path("tree"));
    TrackedRun run;
    run.cancel_at_reading(12);
    auto result = fs_services::run_transfer(
        {{scratch.path("tree")}, scratch.path("out"), move, ConflictMode::Overwrite}, run.tracker());
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->cancelled);
    EXPECT_FALSE(test_support::has_partial_files(scratch.path("out")));
    const Tree copied = tree_of(scratch.path("out/tree"));
    const Tree left = tree_of(scratch.path("tree"));
    // The source has 42 entries: 40 small files, the folder `z` and the file in it. Fewer must
    // have arrived, otherwise the cancel came too late to test anything.
    EXPECT_LT(copied.size(), original.size());
    for (const auto& [name, content] : copied) {
      EXPECT_EQ(content, original.at(name)) << name;
      // In a move, each file that arrived must already be gone from the source. Folders are
      // exempt, because a folder stays at the source as long as something is left in it, and so
      // can be in both places after a cancel.
      if (move && content != "<dir>") {
        EXPECT_EQ(left.count(name), 0u) << name;
      }
    }
    if (!move) {
      EXPECT_EQ(left, original);
    }
    const auto events = run.events();
    for (std::size_t i = 1; i < events.size(); ++i) EXPECT_NE(events[i]["current"], "") << "closing event after cancel";
  }
}

TEST(TransferCancel, BeforeTheFirstEntryCopiesNothing) {
  ScratchFolder scratch;
  const std::string file = scratch.write("a.txt", "a");
  scratch.make_folder("out");
  TrackedRun run;
  // The cancel is set before the run begins, so the run has to look for it before its first entry.
  // It still answers with a success marked as cancelled.
  run.cancel_now();
  auto result = fs_services::run_transfer({{file}, scratch.path("out"), false, ConflictMode::Skip}, run.tracker());
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->cancelled);
  EXPECT_TRUE(fs::is_empty(scratch.path("out")));
}

TEST(ProgressThrottle, SendsUnforcedEventsOnlyAfterAHundredMilliseconds) {
  using std::chrono::milliseconds;
  TrackedRun run;
  // Each pair is a step of the clock in milliseconds and whether an event must follow. The time is
  // counted from the last event sent: 99 is too early and 99 + 1 = 100 sends; then 50 and 50 + 49
  // = 99 are too early and 100 sends again; a further step of 0 sends nothing.
  const std::vector<std::pair<int, bool>> steps = {{99, false}, {1, true}, {50, false},
                                                   {49, false}, {1, true}, {0, false}};
  for (const auto& [advance, sent] : steps) {
    const auto before = run.events().size();
    run.advance_clock(milliseconds(advance));
    run.tracker().advance(0, 1, "chunk");
    EXPECT_EQ(run.events().size(), before + (sent ? 1 : 0)) << "after +" << advance << " ms";
  }
  const auto before = run.events().size();
  // No time has passed since the last event, so only the forcing can let this one through.
  run.tracker().advance_forced(1, 0, "forced");
  EXPECT_EQ(run.events().size(), before + 1);
  // Six steps of one byte were reported and just two of them sent an event. The 6 shows that a
  // held-back step still adds to the counts and appears in the next event; the forced step adds no
  // bytes.
  EXPECT_EQ(run.events().back()["bytes_done"], 6);
}

}  // namespace
