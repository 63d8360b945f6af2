// Copying and moving without progress: replacing, merging, links, and the source never lost
// to its own copy.
#include <gtest/gtest.h>

#include <unistd.h>

#include "fs_services/plain_transfer.h"
#include "scratch_files.h"

namespace {

using test_files::ScratchFolder;
using test_files::exists_no_follow;
using test_files::read_all;

TEST(CopyItems, FilesAndTreesReplacingFiles) {
  ScratchFolder scratch;
  const std::string file = scratch.file("src/a.txt", "new");
  const std::string tree = scratch.folder("src/tree");
  scratch.file("src/tree/deep/b.txt", "b");
  scratch.file("dest/a.txt", "old");
  ASSERT_TRUE(fs_services::copy_items({file, tree}, scratch.at("dest")));
  EXPECT_EQ(read_all(scratch.at("dest/a.txt")), "new");
  EXPECT_EQ(read_all(scratch.at("dest/tree/deep/b.txt")), "b");
  EXPECT_EQ(read_all(file), "new");
  EXPECT_EQ(fs_services::copy_items({"/"}, scratch.at("dest")).error(), "Cannot get filename");
}

TEST(CopyItems, OntoItselfNeverTruncates) {
  ScratchFolder scratch;
  const std::string file = scratch.file("a.txt", "precious");
  scratch.folder("alias");
  ASSERT_EQ(link(file.c_str(), scratch.at("alias/a.txt").c_str()), 0);
  for (const std::string& destination : {scratch.path(), scratch.at("alias")}) {
    auto copied = fs_services::copy_items({file}, destination);
    ASSERT_FALSE(copied) << destination;
    EXPECT_EQ(copied.error(), "Cannot copy file: Source and destination are the same file");
    EXPECT_EQ(read_all(file), "precious");
  }
}

TEST(CopyItems, FolderIntoItselfIsRefused) {
  ScratchFolder scratch;
  scratch.file("tree/a", "a");
  const std::string alias = scratch.link("alias", scratch.at("tree"));
  for (const std::string& destination : {scratch.at("tree"), scratch.at("tree/a/.."), alias}) {
    auto copied = fs_services::copy_items({scratch.at("tree")}, destination);
    ASSERT_FALSE(copied) << destination;
    EXPECT_EQ(copied.error(), "Cannot copy a folder into itself");
  }
  EXPECT_FALSE(exists_no_follow(scratch.at("tree/tree")));
}

TEST(CopyDirRecursive, FolderLinksStayLinksFileLinksGiveContents) {
  ScratchFolder scratch;
  scratch.file("elsewhere/big", "far away");
  scratch.file("src/real.txt", "r");
  scratch.link("src/to_file", "real.txt");
  scratch.link("src/to_folder", scratch.at("elsewhere"));
  scratch.link("src/loop", scratch.at("src"));
  ASSERT_TRUE(fs_services::copy_dir_recursive(scratch.at("src"), scratch.at("copy")));
  EXPECT_EQ(read_all(scratch.at("copy/to_file")), "r");
  EXPECT_FALSE(std::filesystem::is_symlink(scratch.at("copy/to_file")));
  EXPECT_TRUE(std::filesystem::is_symlink(scratch.at("copy/to_folder")));
  EXPECT_EQ(std::filesystem::read_symlink(scratch.at("copy/to_folder")), scratch.at("elsewhere"));
  EXPECT_TRUE(std::filesystem::is_symlink(scratch.at("copy/loop")));
}

TEST(MoveItems, RenamesOrMergesIntoAnExistingFolder) {
  ScratchFolder scratch;
  const std::string file = scratch.file("src/a.txt", "a");
  const std::string folder = scratch.file("src/box/new.txt", "new");
  scratch.file("src/box/same.txt", "from source");
  scratch.file("dest/box/old.txt", "old");
  scratch.file("dest/box/same.txt", "from dest");
  ASSERT_TRUE(fs_services::move_items({file, scratch.at("src/box")}, scratch.at("dest")));
  EXPECT_EQ(read_all(scratch.at("dest/a.txt")), "a");
  EXPECT_EQ(read_all(scratch.at("dest/box/new.txt")), "new");
  EXPECT_EQ(read_all(scratch.at("dest/box/old.txt")), "old");
  EXPECT_EQ(read_all(scratch.at("dest/box/same.txt")), "from source");
  EXPECT_FALSE(exists_no_follow(file));
  EXPECT_FALSE(exists_no_follow(scratch.at("src/box")));
}

TEST(MoveItems, OntoItselfChangesNothing) {
  ScratchFolder scratch;
  const std::string file = scratch.file("a.txt", "precious");
  ASSERT_TRUE(fs_services::move_items({file}, scratch.path()));
  EXPECT_EQ(read_all(file), "precious");
  scratch.file("tree/inner", "i");
  auto into_itself = fs_services::move_items({scratch.at("tree")}, scratch.at("tree"));
  ASSERT_FALSE(into_itself);
  EXPECT_EQ(into_itself.error(), "Cannot copy a folder into itself");
  EXPECT_EQ(read_all(scratch.at("tree/inner")), "i");
}

TEST(MoveItems, AcrossDevicesCopiesThenRemoves) {
  ScratchFolder here;
  ScratchFolder there("/dev/shm");
  const std::string file = here.file("a.txt", "a");
  here.file("tree/b/c.txt", "c");
  ASSERT_TRUE(fs_services::move_items({file, here.at("tree")}, there.path()));
  EXPECT_EQ(read_all(there.at("a.txt")), "a");
  EXPECT_EQ(read_all(there.at("tree/b/c.txt")), "c");
  EXPECT_FALSE(exists_no_follow(file));
  EXPECT_FALSE(exists_no_follow(here.at("tree")));
}

}  // namespace
