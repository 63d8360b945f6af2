// New folders, renames, permanent deletes, parents and name conflicts on real files.
#include <gtest/gtest.h>

#include <filesystem>

#include "fs_services/item_commands.h"
#include "fs_services/item_identity.h"
#include "support/scratch_folder.h"
#include "support/system_error_text.h"

namespace {

namespace fs = std::filesystem;
using test_support::exists_no_follow;
using test_support::read_file;
using test_support::ScratchFolder;

// Making a folder that is already there counts as success and gives the same path again, while a
// file under that name is an error.
TEST(CreateFolder, CreatesOrAcceptsAnExistingFolder) {
  ScratchFolder scratch;
  auto made = fs_services::create_folder(scratch.root(), "New");
  ASSERT_TRUE(made);
  EXPECT_EQ(*made, scratch.path("New"));
  EXPECT_TRUE(std::filesystem::is_directory(*made));
  // A failure would turn into an empty string here, which cannot equal the path made above, so
  // this one line checks both that the call succeeded and that its path is the same.
  EXPECT_EQ(fs_services::create_folder(scratch.root(), "New").value_or(""), *made);
  scratch.write("taken");
  auto over_file = fs_services::create_folder(scratch.root(), "taken");
  ASSERT_FALSE(over_file);
  EXPECT_TRUE(test_support::answers_system_error(over_file.error().text,
                                                 "Cannot create folder: ", "File exists (os error 17)", 183));
}

// Names that would reach outside the folder are refused with the same cause by every command.
const char* const refused_names[] = {"", ".", "..", "a/b", "../x", "/abs", "a\\b"};

// The list has no platform branch, so a backslash is refused on every system, even where it could
// be part of a file name.
TEST(CreateFolder, RefusesNamesThatAreNoPlainComponent) {
  ScratchFolder scratch;
  for (const char* name : refused_names) {
    auto made = fs_services::create_folder(scratch.root(), name);
    ASSERT_FALSE(made) << name;
    // The refused name is repeated unchanged, so for the empty name the text ends right after
    // "Invalid name: ".
    EXPECT_EQ(made.error().text, std::string("Cannot create folder: Invalid name: ") + name);
  }
  // Had "a/b" or "/abs" been joined to the root or used as a path, these are the folders it could
  // have left behind. The second check needs a system root without an entry named "abs".
  EXPECT_FALSE(exists_no_follow(scratch.path("a")));
  EXPECT_FALSE(exists_no_follow("/abs"));
}

// A bare POSIX rename silently replaces a file, so the name must be found taken whatever holds it.
// A file and a folder are each tried against a file, a filled folder and a dangling link, six
// refusals in all.
TEST(RenameItem, NeverReplacesAnotherItemOfTheNewName) {
  ScratchFolder scratch;
  const std::string keep = scratch.write("keep.txt", "keep");
  scratch.write("victim.txt", "victim");
  scratch.make_folder("full");
  scratch.write("full/kept", "k");
  // A check that follows links would find nothing here and take the name for free; the link itself
  // has to count.
  scratch.make_link("dangling", scratch.path("nowhere"));
  const std::string folder = scratch.make_folder("box");
  for (const std::string& source : {keep, folder}) {
    for (const char* taken : {"victim.txt", "full", "dangling"}) {
      auto renamed = fs_services::rename_item(source, taken);
      ASSERT_FALSE(renamed) << source << " onto " << taken;
      EXPECT_EQ(renamed.error().text, std::string("Cannot rename: ") + taken + " already exists");
    }
  }
  EXPECT_EQ(read_file(keep), "keep");
  EXPECT_EQ(read_file(scratch.path("victim.txt")), "victim");
  EXPECT_EQ(read_file(scratch.path("full/kept")), "k");
  EXPECT_TRUE(std::filesystem::is_symlink(scratch.path("dangling")));

  // A name that differs only in case is not refused as taken, and the old spelling must be gone
  // afterwards.
  auto renamed = fs_services::rename_item(keep, "Keep.txt");
  ASSERT_TRUE(renamed);
  EXPECT_EQ(*renamed, scratch.path("Keep.txt"));
  EXPECT_EQ(read_file(*renamed), "keep");
  EXPECT_FALSE(exists_no_follow(keep));
}

TEST(RenameItem, RefusalsAndMissingParent) {
  ScratchFolder scratch;
  const std::string a = scratch.write("a.txt", "A");
  scratch.make_folder("sub");
  for (const char* name : refused_names) {
    auto renamed = fs_services::rename_item(a, name);
    ASSERT_FALSE(renamed) << name;
    EXPECT_EQ(renamed.error().text, std::string("Cannot rename: Invalid name: ") + name);
  }
  EXPECT_EQ(read_file(a), "A");
  // The root fails for want of a parent, with a text that lacks the "Cannot rename: " prefix of
  // the other refusals.
  EXPECT_EQ(fs_services::rename_item("/", "x").error().text, "Cannot get parent directory");
  // "x" is an acceptable name, so this failure comes from the missing source and carries the
  // system's error.
  EXPECT_TRUE(test_support::answers_system_error(fs_services::rename_item(scratch.path("missing"), "x").error().text,
                                                 "Cannot rename: ", "No such file or directory (os error 2)", 2));
}

// The paths are taken in order and nothing is rolled back: the one before the failure stays
// deleted, the one after it is never reached.
TEST(DeleteItems, ForGoodStopsAtTheFirstFailure) {
  ScratchFolder scratch;
  const std::string first = scratch.write("first", "1");
  const std::string third = scratch.write("third", "3");
  auto deleted = fs_services::delete_items({first, scratch.path("missing"), third}, false);
  ASSERT_FALSE(deleted);
  EXPECT_TRUE(test_support::answers_system_error(deleted.error().text,
                                                 "Cannot delete file: ", "No such file or directory (os error 2)", 2));
  EXPECT_FALSE(exists_no_follow(first));
  EXPECT_TRUE(exists_no_follow(third));
}

// An undo knows the items its step made by their identities: another item under the name, or
// none, is left alone and named, while the rest is done.
TEST(ItemIdentity, DeleteAndRenameActOnlyOnTheItemsOfTheirIdentities) {
  ScratchFolder scratch;
  const std::string made = scratch.write("made.txt", "ours");
  const std::string kept = scratch.write("kept.txt", "ours");
  const std::string gone = scratch.write("gone.txt", "ours");
  // The identities have to be read before the files are swapped and removed below, since they
  // stand for what the earlier step made.
  const auto made_id = *fs_services::identity_of(made);
  const auto kept_id = *fs_services::identity_of(kept);
  const auto gone_id = *fs_services::identity_of(gone);
  // Another item takes the name (made first, so that it cannot get the old one's node).
  fs::rename(scratch.write("theirs", "theirs"), made);
  fs::remove(gone);
  // Each identity belongs to the path at the same position. Unlike a plain delete, a mismatch does
  // not stop the run: the call reports failure, yet the file between the two mismatches is
  // deleted.
  auto deleted = fs_services::delete_items({made, kept, gone}, false, std::vector{made_id, kept_id, gone_id});
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().text, "Left alone: " + made + " is another item now; " + gone + " is no longer there");
  EXPECT_EQ(read_file(made), "theirs");
  EXPECT_FALSE(exists_no_follow(kept));

  auto refused = fs_services::rename_item(made, "back.txt", made_id);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "Cannot rename: " + made + " is another item now");
  EXPECT_EQ(read_file(made), "theirs");
  // With the identity of the file that now holds the name, the same rename goes through, so only
  // the stale identity blocked it.
  auto renamed = fs_services::rename_item(made, "back.txt", fs_services::identity_of(made));
  ASSERT_TRUE(renamed) << renamed.error().text;
  EXPECT_EQ(read_file(scratch.path("back.txt")), "theirs");
}

// The working folder's files are never what an empty or relative path names: nothing at all is
// deleted when one of the paths is such.
TEST(DeleteItems, PathsThatAreNotAbsoluteDeleteNothing) {
  ScratchFolder scratch;
  const std::string kept = scratch.write("kept", "k");
  const std::string working = scratch.write("work/here.txt", "h");
  const auto before = fs::current_path();
  // From inside this folder "here.txt" and "." name real items; elsewhere they might fail merely
  // for not existing, and the test would prove little.
  fs::current_path(scratch.path("work"));
  for (const bool to_trash : {true, false}) {
    for (const std::string path : {"", ".", "here.txt"}) {
      // The good path comes first, so deleting one by one would already have removed it when the
      // bad one was met. Its survival shows that all paths are checked before the first deletion.
      auto deleted = fs_services::delete_items({kept, path}, to_trash);
      ASSERT_FALSE(deleted) << path;
      EXPECT_EQ(deleted.error().text, "Cannot delete: not an absolute path: \"" + path + "\"");
    }
  }
  // The working folder belongs to the whole process, so later tests would otherwise run inside
  // this scratch folder.
  fs::current_path(before);
  EXPECT_TRUE(exists_no_follow(kept));
  EXPECT_TRUE(exists_no_follow(working));
}

// Links are met in three ways: named directly, inside a deleted tree leading out of it, and
// pointing back at the tree's own top, where following it would descend in circles.
TEST(DeleteItems, FolderLinkGoesTheTargetStays) {
  ScratchFolder scratch;
  scratch.write("target/precious", "p");
  const std::string link = scratch.make_link("link", scratch.path("target"));
  scratch.write("tree/inner/file", "f");
  scratch.make_link("tree/inner/escape", scratch.path("target"));
  scratch.make_link("tree/loop", scratch.path("tree"));
  ASSERT_TRUE(fs_services::delete_items({link, scratch.path("tree")}, false));
  EXPECT_FALSE(exists_no_follow(link));
  EXPECT_FALSE(exists_no_follow(scratch.path("tree")));
  EXPECT_EQ(read_file(scratch.path("target/precious")), "p");
}

// The answer comes from the text alone: "a/b/.." just loses its last part and ".." is not
// resolved. A root of either style has no parent, whereas a bare name has an empty one. Drive
// paths are understood on every system.
TEST(ParentPath, ByThePathsForm) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"/", std::nullopt}, {"/home", "/"},        {"/home/user/", "/home"}, {"name", ""},
      {"a/b/..", "a/b"},   {"C:\\Users", "C:\\"}, {"C:\\", std::nullopt},
  };
  for (const auto& [path, parent] : cases) EXPECT_EQ(fs_services::get_parent_path(path), parent) << path;
}

// Only the last part of each source is looked up in the destination, so the sources need not
// exist. Two sources named x.txt give two entries, "/d/folder/" counts as "folder", and "/" has no
// name to clash. The dangling link is not reported, although a rename onto such a link is refused.
TEST(CheckConflicts, NamesThatExistInTheDestination) {
  ScratchFolder scratch;
  scratch.write("dest/x.txt");
  scratch.make_folder("dest/folder");
  scratch.make_link("dest/dangling", "nowhere");
  const auto conflicts = fs_services::check_conflicts(
      {"/a/x.txt", "/b/x.txt", "/c/y.txt", "/d/folder/", "/", "/e/dangling"}, scratch.path("dest"));
  EXPECT_EQ(conflicts, (std::vector<std::string>{"x.txt", "x.txt", "folder"}));
}

}  // namespace
