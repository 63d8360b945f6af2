// Paths are split and joined by their own form: POSIX here, Windows rules for drive-letter
// and UNC paths.
#include <gtest/gtest.h>

#include "common/path_rules.h"

namespace {

// Feeds tables of POSIX, drive-letter and UNC paths to the join, split and normalising functions
// and compares plain strings. The functions are given no platform: the form of each path alone
// decides which separators and which root apply. No case needs a file or folder to exist.
TEST(PathRules, JoinUsesTheFormsSeparatorOnce) {
  struct Case {
    const char* dir;
    const char* name;
    const char* joined;
  };
  // In a POSIX path a backslash is an ordinary character, so "/odd\\dir" gets a slash. "C:/x/"
  // already ends in a separator and gets no second one.
  const Case cases[] = {
      {"/home/u", "a.txt", "/home/u/a.txt"},
      {"/", "etc", "/etc"},
      {"/home/u/", "a", "/home/u/a"},
      {"/odd\\dir", "a", "/odd\\dir/a"},
      {"C:\\Users", "a", "C:\\Users\\a"},
      {"C:\\", "a", "C:\\a"},
      {"C:/x/", "a", "C:/x/a"},
      {"\\\\server\\share", "a", "\\\\server\\share\\a"},
  };
  for (const auto& c : cases) EXPECT_EQ(common::path_rules::join(c.dir, c.name), c.joined) << c.dir;
}

TEST(PathRules, AbsoluteIsOnePlaceWhateverTheWorkingFolder) {
  // "C:" and "C:x" name a drive but depend on its current folder, so they are not absolute.
  const std::pair<const char*, bool> cases[] = {
      {"/", true},    {"/home/u", true}, {"C:\\", true}, {"c:/x", true}, {"\\\\server\\share", true},
      {"", false},    {".", false},      {"a/b", false}, {"C:", false},  {"C:x", false},
      {"\\x", false},
  };
  for (const auto& [path, absolute] : cases) EXPECT_EQ(common::path_rules::is_absolute(path), absolute) << path;
}

TEST(PathRules, FileNameAndParent) {
  struct Case {
    const char* path;
    const char* name;
    const char* parent;  // nullptr: none
  };
  // A trailing separator does not count: "/home/u/" is named "u". A root has an empty name and no
  // parent, and a parent that is a root keeps its separator, as in "C:\\".
  const Case cases[] = {
      {"/home/u/a.txt", "a.txt", "/home/u"},
      {"/home/u/", "u", "/home"},
      {"/etc", "etc", "/"},
      {"/", "", nullptr},
      {"a.txt", "a.txt", nullptr},
      {"/x/back\\slash", "back\\slash", "/x"},
      {"C:\\Users\\a", "a", "C:\\Users"},
      {"C:\\Users", "Users", "C:\\"},
      {"C:\\", "", nullptr},
      {"\\\\server\\share\\dir", "dir", "\\\\server\\share\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::path_rules::file_name(c.path), c.name) << c.path;
    const auto parent = common::path_rules::parent(c.path);
    if (c.parent == nullptr) {
      EXPECT_FALSE(parent.has_value()) << c.path << " -> " << parent.value_or("");
    } else {
      // The placeholder lets a missing parent fail as a readable mismatch.
      EXPECT_EQ(parent.value_or("<none>"), c.parent) << c.path;
    }
  }
}

TEST(PathRules, NormalFormMakesTheLexicalNamesOfOnePlaceOne) {
  // ".." cannot climb above a root, and for UNC paths the share belongs to the root. A relative
  // path keeps a leading ".." because nothing before it can be removed, and one that cancels out
  // becomes "." instead of an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/u/a", "/home/u/a"},
      {"//home//u///a//", "/home/u/a"},
      {"/home/./u/.", "/home/u"},
      {"/home/u/../u/a", "/home/u/a"},
      {"/home/u/a/../..", "/home"},
      {"/..", "/"},
      {"/../etc", "/etc"},
      {"/", "/"},
      {"a/./b/../c", "a/c"},
      {"../a", "../a"},
      {"a/..", "."},
      {"C:/Users\\u\\.\\..\\v\\", "C:\\Users\\v"},
      {"C:\\..", "C:\\"},
      {"\\\\server\\share\\d\\..\\e", "\\\\server\\share\\e"},
  };
  for (const auto& [path, normal] : cases) EXPECT_EQ(common::path_rules::normal_form(path), normal) << path;
}

}  // namespace
