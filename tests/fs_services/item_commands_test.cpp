// New folders, renames, permanent deletes, parents and name conflicts on real files.
#include <gtest/gtest.h>

#include "fs_services/item_commands.h"
#include "scratch_files.h"

namespace {

using test_files::ScratchFolder;
using test_files::exists_no_follow;
using test_files::read_all;

TEST(CreateFolder, CreatesOrAcceptsAnExistingFolder) {
  ScratchFolder scratch;
  auto made = fs_services::create_folder(scratch.path(), "New");
  ASSERT_TRUE(made);
  EXPECT_EQ(*made, scratch.at("New"));
  EXPECT_TRUE(std::filesystem::is_directory(*made));
  EXPECT_EQ(fs_services::create_folder(scratch.path(), "New"), made);
  scratch.file("taken");
  auto over_file = fs_services::create_folder(scratch.path(), "taken");
  ASSERT_FALSE(over_file);
  EXPECT_EQ(over_file.error(), "Cannot create folder: File exists (os error 17)");
}

// Names that would reach outside the folder are refused with the same cause by every command.
const char* const refused_names[] = {"", ".", "..", "a/b", "../x", "/abs", "a\\b"};

TEST(CreateFolder, RefusesNamesThatAreNoPlainComponent) {
  ScratchFolder scratch;
  for (const char* name : refused_names) {
    auto made = fs_services::create_folder(scratch.path(), name);
    ASSERT_FALSE(made) << name;
    EXPECT_EQ(made.error(), std::string("Cannot create folder: Invalid name: ") + name);
  }
  EXPECT_FALSE(exists_no_follow(scratch.at("a")));
  EXPECT_FALSE(exists_no_follow("/abs"));
}

TEST(RenameItem, ReplacesFilesButNeverFolders) {
  ScratchFolder scratch;
  const std::string a = scratch.file("a.txt", "A");
  scratch.file("b.txt", "B");
  auto renamed = fs_services::rename_item(a, "b.txt");
  ASSERT_TRUE(renamed);
  EXPECT_EQ(*renamed, scratch.at("b.txt"));
  EXPECT_EQ(read_all(scratch.at("b.txt")), "A");
  EXPECT_FALSE(exists_no_follow(a));

  scratch.folder("empty");
  const std::string folder = scratch.folder("full");
  scratch.file("full/kept", "k");
  for (const std::string& source : {scratch.at("b.txt"), folder}) {
    auto onto_folder = fs_services::rename_item(source, "empty");
    ASSERT_FALSE(onto_folder) << source;
    EXPECT_EQ(onto_folder.error(), "Cannot rename: File exists (os error 17)");
  }
  EXPECT_EQ(read_all(scratch.at("full/kept")), "k");
  EXPECT_TRUE(std::filesystem::is_directory(scratch.at("empty")));
}

TEST(RenameItem, RefusalsAndMissingParent) {
  ScratchFolder scratch;
  const std::string a = scratch.file("a.txt", "A");
  scratch.folder("sub");
  for (const char* name : refused_names) {
    auto renamed = fs_services::rename_item(a, name);
    ASSERT_FALSE(renamed) << name;
    EXPECT_EQ(renamed.error(), std::string("Cannot rename: Invalid name: ") + name);
  }
  EXPECT_EQ(read_all(a), "A");
  EXPECT_EQ(fs_services::rename_item("/", "x").error(), "Cannot get parent directory");
  EXPECT_EQ(fs_services::rename_item(scratch.at("missing"), "x").error(),
            "Cannot rename: No such file or directory (os error 2)");
}

TEST(DeleteItems, ForGoodStopsAtTheFirstFailure) {
  ScratchFolder scratch;
  const std::string first = scratch.file("first", "1");
  const std::string third = scratch.file("third", "3");
  auto deleted = fs_services::delete_items({first, scratch.at("missing"), third}, false);
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error(), "Cannot delete file: No such file or directory (os error 2)");
  EXPECT_FALSE(exists_no_follow(first));
  EXPECT_TRUE(exists_no_follow(third));
}

TEST(DeleteItems, FolderLinkGoesTheTargetStays) {
  ScratchFolder scratch;
  scratch.file("target/precious", "p");
  const std::string link = scratch.link("link", scratch.at("target"));
  scratch.file("tree/inner/file", "f");
  scratch.link("tree/inner/escape", scratch.at("target"));
  scratch.link("tree/loop", scratch.at("tree"));
  ASSERT_TRUE(fs_services::delete_items({link, scratch.at("tree")}, false));
  EXPECT_FALSE(exists_no_follow(link));
  EXPECT_FALSE(exists_no_follow(scratch.at("tree")));
  EXPECT_EQ(read_all(scratch.at("target/precious")), "p");
}

TEST(ParentPath, ByThePathsForm) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"/", std::nullopt},          {"/home", "/"},       {"/home/user/", "/home"},
      {"name", ""},                 {"a/b/..", "a/b"},    {"C:\\Users", "C:\\"},
      {"C:\\", std::nullopt},
  };
  for (const auto& [path, parent] : cases) EXPECT_EQ(fs_services::get_parent_path(path), parent) << path;
}

TEST(CheckConflicts, NamesThatExistInTheDestination) {
  ScratchFolder scratch;
  scratch.file("dest/x.txt");
  scratch.folder("dest/folder");
  scratch.link("dest/dangling", "nowhere");
  const auto conflicts = fs_services::check_conflicts(
      {"/a/x.txt", "/b/x.txt", "/c/y.txt", "/d/folder/", "/", "/e/dangling"}, scratch.at("dest"));
  EXPECT_EQ(conflicts, (std::vector<std::string>{"x.txt", "x.txt", "folder"}));
}

}  // namespace
