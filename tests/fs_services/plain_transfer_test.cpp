// Copying and moving without progress: copies that replace, moves that leave taken names
// alone, links, the times they keep, and the source never lost to its own copy.
#include <gtest/gtest.h>

#ifndef _WIN32
#include "fs_services/dated_entries.h"
#endif
#include "fs_services/plain_transfer.h"
#include "support/scratch_folder.h"

namespace {

using test_support::exists_no_follow;
using test_support::read_file;
using test_support::ScratchFolder;

// Runs copies and moves on real files in scratch folders, then looks at both sides: what arrived,
// and what became of the sources. copy_items and move_items take a list of sources and a
// destination folder, copy_dir_recursive a folder and the path of its copy; a failure carries its
// message in error().text. Tests that need two file systems put one of the scratch folders in
// /dev/shm. The last test repeats one tree over several kinds of transfer and compares times taken
// before and after.
TEST(CopyItems, FilesAndTreesReplacingFiles) {
  ScratchFolder scratch;
  const std::string file = scratch.write("src/a.txt", "new");
  const std::string tree = scratch.make_folder("src/tree");
  scratch.write("src/tree/deep/b.txt", "b");
  scratch.write("dest/a.txt", "old");
  ASSERT_TRUE(fs_services::copy_items({file, tree}, scratch.path("dest")));
  EXPECT_EQ(read_file(scratch.path("dest/a.txt")), "new");
  EXPECT_EQ(read_file(scratch.path("dest/tree/deep/b.txt")), "b");
  EXPECT_EQ(read_file(file), "new");
  // The root has no last name part to give the copy, so it is refused.
  EXPECT_EQ(fs_services::copy_items({"/"}, scratch.path("dest")).error().text, "Cannot get filename");
}

TEST(CopyItems, OntoItselfNeverTruncates) {
  ScratchFolder scratch;
  const std::string file = scratch.write("a.txt", "precious");
  scratch.make_folder("alias");
  // A hard link is the same file under a different path, so comparing paths would miss it, and
  // opening the destination for writing would empty the source.
  std::filesystem::create_hard_link(test_support::fs_path(file), test_support::fs_path(scratch.path("alias/a.txt")));
  for (const std::string& destination : {scratch.root(), scratch.path("alias")}) {
    auto copied = fs_services::copy_items({file}, destination);
    ASSERT_FALSE(copied) << destination;
    EXPECT_EQ(copied.error().text, "Cannot copy file: Source and destination are the same file");
    EXPECT_EQ(read_file(file), "precious");
  }
}

TEST(CopyItems, FolderIntoItselfIsRefused) {
  ScratchFolder scratch;
  scratch.write("tree/a", "a");
  const std::string alias = scratch.make_link("alias", scratch.path("tree"));
  // The same folder named directly, through .. and through a link; each time the copy would land
  // in tree/tree, inside what is being copied.
  for (const std::string& destination : {scratch.path("tree"), scratch.path("tree/a/.."), alias}) {
    auto copied = fs_services::copy_items({scratch.path("tree")}, destination);
    ASSERT_FALSE(copied) << destination;
    EXPECT_EQ(copied.error().text, "Cannot copy a folder into itself");
  }
  EXPECT_FALSE(exists_no_follow(scratch.path("tree/tree")));
}

TEST(CopyItems, FolderOntoALinkIntoItselfIsRefused) {
  // A link where the copy goes, or where its merge goes below, leads back into the source.
  struct Link {
    std::string folder, name, target;
  };
  // In the first two cases dest/tree itself is the link. In the third dest/tree is a real folder,
  // so the copy merges into it and meets the link one level down, at sub.
  for (const auto& [folder, name, target] :
       {Link{"dest", "tree", "tree"}, Link{"dest", "tree", "tree/sub"}, Link{"dest/tree", "sub", "tree/sub"}}) {
    ScratchFolder scratch;
    scratch.write("tree/sub/a", "a");
    const std::string link = folder + "/" + name;
    scratch.make_folder(folder);
    scratch.make_link(link, scratch.path(target));
    auto copied = fs_services::copy_items({scratch.path("tree")}, scratch.path("dest"));
    ASSERT_FALSE(copied) << link << " -> " << target;
    EXPECT_EQ(copied.error().text, "Cannot copy a folder into itself");
    EXPECT_EQ(read_file(scratch.path("tree/sub/a")), "a");
    // Following dest/tree to tree/sub would have put the copy of sub here.
    EXPECT_FALSE(exists_no_follow(scratch.path("tree/sub/sub")));
  }
}

TEST(CopyDirRecursive, FolderLinksStayLinksFileLinksGiveContents) {
  ScratchFolder scratch;
  scratch.write("elsewhere/big", "far away");
  scratch.write("src/real.txt", "r");
  scratch.make_link("src/to_file", "real.txt");
  scratch.make_link("src/to_folder", scratch.path("elsewhere"));
  // Points at the folder that holds it: a copy that followed it would go round in circles.
  scratch.make_link("src/loop", scratch.path("src"));
  ASSERT_TRUE(fs_services::copy_dir_recursive(scratch.path("src"), scratch.path("copy")));
  EXPECT_EQ(read_file(scratch.path("copy/to_file")), "r");
  // read_file would give the same text through a link, so the kind of entry is checked separately.
  EXPECT_FALSE(std::filesystem::is_symlink(scratch.path("copy/to_file")));
  EXPECT_TRUE(std::filesystem::is_symlink(scratch.path("copy/to_folder")));
  EXPECT_EQ(std::filesystem::read_symlink(scratch.path("copy/to_folder")), scratch.path("elsewhere"));
  EXPECT_TRUE(std::filesystem::is_symlink(scratch.path("copy/loop")));
}

// A taken name does not stop the batch: a.txt comes after u1.txt in the list and still moves, and
// the error names those left behind. A taken folder is not merged into, so new.txt stays in
// src/box.
TEST(MoveItems, MovesWhatIsFreeAndLeavesBothWhereANameIsTaken) {
  ScratchFolder scratch;
  const std::string file = scratch.write("src/a.txt", "a");
  const std::string taken_file = scratch.write("src/u1.txt", "moved away");
  scratch.write("src/box/new.txt", "new");
  scratch.write("dest/u1.txt", "came later");
  scratch.write("dest/box/old.txt", "old");
  auto moved = fs_services::move_items({taken_file, file, scratch.path("src/box")}, scratch.path("dest"));
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().text, "Cannot move: u1.txt, box already exist in " + scratch.path("dest"));
  EXPECT_EQ(read_file(scratch.path("dest/a.txt")), "a");
  EXPECT_FALSE(exists_no_follow(file));
  EXPECT_EQ(read_file(scratch.path("dest/u1.txt")), "came later");
  EXPECT_EQ(read_file(taken_file), "moved away");
  EXPECT_EQ(read_file(scratch.path("src/box/new.txt")), "new");
  EXPECT_FALSE(exists_no_follow(scratch.path("dest/box/new.txt")));
  EXPECT_EQ(fs_services::move_items({taken_file}, scratch.path("dest")).error().text,
            "Cannot move: u1.txt already exists in " + scratch.path("dest"));
}

TEST(MoveItems, OntoItselfChangesNothing) {
  ScratchFolder scratch;
  const std::string file = scratch.write("a.txt", "precious");
  // The name is taken by the very file being moved, which counts as success, while copy_items
  // fails for the same arguments.
  ASSERT_TRUE(fs_services::move_items({file}, scratch.root()));
  EXPECT_EQ(read_file(file), "precious");
  scratch.write("tree/inner", "i");
  auto into_itself = fs_services::move_items({scratch.path("tree")}, scratch.path("tree"));
  ASSERT_FALSE(into_itself);
  EXPECT_EQ(into_itself.error().text, "Cannot copy a folder into itself");
  EXPECT_EQ(read_file(scratch.path("tree/inner")), "i");
}

TEST(MoveItems, AcrossDevicesCopiesThenRemoves) {
  ScratchFolder here;
  // A rename cannot cross file systems, so with this folder in memory and the other on disk the
  // move has to copy and then delete.
  ScratchFolder there("/dev/shm");
  const std::string file = here.write("a.txt", "a");
  here.write("tree/b/c.txt", "c");
  ASSERT_TRUE(fs_services::move_items({file, here.path("tree")}, there.root()));
  EXPECT_EQ(read_file(there.path("a.txt")), "a");
  EXPECT_EQ(read_file(there.path("tree/b/c.txt")), "c");
  EXPECT_FALSE(exists_no_follow(file));
  EXPECT_FALSE(exists_no_follow(here.path("tree")));
}

}  // namespace

namespace {

// A move gives back what it took: links arrive as links, whatever they point at, and what a
// link to a folder points at is neither copied nor removed.
TEST(MoveItems, AcrossDevicesMovesLinksAsLinks) {
  ScratchFolder here;
  ScratchFolder there("/dev/shm");
  here.write("real/keep.txt", "kept");
  const std::string to_file = here.make_link("to_file", here.path("real/keep.txt"));
  // Nothing exists at this target, so a move that looked through the link would find nothing to
  // move.
  const std::string dangling = here.make_link("dangling", here.path("gone"));
  const std::string to_folder = here.make_link("to_folder", here.path("real"));
  here.write("tree/a.txt", "a");
  // The relative target must arrive unchanged, even though nothing is at ../real in the new place.
  here.make_link("tree/inner", "../real/keep.txt");
  ASSERT_TRUE(fs_services::move_items({to_file, dangling, to_folder, here.path("tree")}, there.root()));
  const struct {
    const char* name;
    std::string target;
  } links[] = {
      {"to_file", here.path("real/keep.txt")},
      {"dangling", here.path("gone")},
      {"to_folder", here.path("real")},
      {"tree/inner", "../real/keep.txt"},
  };
  for (const auto& link : links) {
    ASSERT_TRUE(std::filesystem::is_symlink(there.path(link.name))) << link.name;
    EXPECT_EQ(std::filesystem::read_symlink(there.path(link.name)), link.target) << link.name;
    // A check that followed links would call the dangling one absent even if it had stayed behind.
    EXPECT_FALSE(exists_no_follow(here.path(link.name))) << link.name;
  }
  EXPECT_EQ(read_file(there.path("tree/a.txt")), "a");
  // Removing the source to_folder must take the link away and leave the folder it points at.
  EXPECT_EQ(read_file(here.path("real/keep.txt")), "kept");
}

}  // namespace

#ifndef _WIN32
namespace {

struct TimesCase {
  // Becomes part of the test's name, so it keeps to letters, digits and underscores.
  const char* label;
  bool moving;
  bool across_disks;  // the sources in memory (/dev/shm), the destination on disk
};

class PlainTransferTimes : public testing::TestWithParam<TimesCase> {};

// A copy keeps each entry's modification time, a move across disks its access time too: files,
// folders (set once their entries are in) and links' own times.
TEST_P(PlainTransferTimes, KeepTheSourcesTimes) {
  const auto& param = GetParam();
  ScratchFolder disk;
  ScratchFolder memory("/dev/shm");
  // Just the sources change place; the destination is on disk in each case.
  const ScratchFolder& source_side = param.across_disks ? memory : disk;
  source_side.write("src/tree/sub/a.txt", "a");
  // A link to a folder stays a link in a copy too.
  source_side.make_link("src/tree/link", "sub");
  source_side.write("src/top.txt", "top");
  disk.make_folder("dst");
  const std::vector<std::string> entries = {"tree", "tree/sub", "tree/sub/a.txt", "tree/link", "top.txt"};
  // Dated once the tree is complete, since adding an entry changes its folder's modification time.
  test_support::date_entries(source_side.path("src"), entries);
  // Read before the transfer: a move takes the sources away, and reading a file can change its
  // access time.
  const auto expected = test_support::times_at(source_side.path("src"), entries, param.moving);

  const std::vector<std::string> sources = {source_side.path("src/tree"), source_side.path("src/top.txt")};
  const auto done = param.moving ? fs_services::move_items(sources, disk.path("dst"))
                                 : fs_services::copy_items(sources, disk.path("dst"));
  // The error is read for the message when the assertion fails; a success has none to read.
  ASSERT_TRUE(done) << done.error().text;
  EXPECT_EQ(test_support::times_at(disk.path("dst"), entries, param.moving), expected);
}

INSTANTIATE_TEST_SUITE_P(CopiesAndMoves, PlainTransferTimes,
                         testing::Values(TimesCase{"copy_within_one_disk", false, false},
                                         TimesCase{"copy_onto_another_disk", false, true},
                                         TimesCase{"move_onto_another_disk", true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
#endif
