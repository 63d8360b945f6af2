// The folder and item to reveal, through the real command, for plain paths and for shortcuts
// that lead somewhere, lead nowhere or are damaged.
#include <gtest/gtest.h>

#include <filesystem>

#include "fs_services/lnk_bytes.h"
#include "fs_services/viewing_fixture.h"

namespace {

using test_support::lnk_bytes;

// Each test sends a path through the resolve_reveal_target command and checks the dir and select
// it answers, or its error. Plain paths are split as text and need not exist, while shortcuts are
// real files written below the scratch folder, because their bytes and the existence of their
// targets decide the answer.
class RevealTargetTest : public test_support::ViewingCommandsTest {
 protected:
  test_support::Answer reveal(const std::string& path) {
    return harness.call("resolve_reveal_target", Json{{"path", path}});
  }

  void expect_reveal(const std::string& path, const std::string& dir, const std::string& select) {
    const auto answer = reveal(path);
    // A failed ASSERT leaves only this helper, so the calling test goes on to its next case.
    ASSERT_TRUE(answer.ok) << answer.error;
    // Comparing the dumped text also catches an extra key in the answer.
    EXPECT_EQ(answer.value.dump(), Json({{"dir", dir}, {"select", select}}).dump());
  }
};

TEST_F(RevealTargetTest, PlainPathsSelectThemselvesInTheirFolder) {
  const std::string file = scratch.write("a/report.txt", "x");
  const std::string folder = scratch.make_folder("a/b");
  // A trailing slash stays in select but does not count as a level: a/b/ is shown in a, not in
  // a/b. A bare name succeeds with an empty dir, and C:\Users keeps the backslash of its root.
  const struct {
    std::string path, dir, select;
  } cases[] = {
      {file, scratch.path("a"), file},
      {folder, scratch.path("a"), folder},
      {folder + "/", scratch.path("a"), folder + "/"},
      {scratch.path("a/missing.txt"), scratch.path("a"), scratch.path("a/missing.txt")},
      {"/etc", "/", "/etc"},
      {"report.txt", "", "report.txt"},
      {"C:\\Users\\a\\report.txt", "C:\\Users\\a", "C:\\Users\\a\\report.txt"},
      {"C:\\Users", "C:\\", "C:\\Users"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    expect_reveal(c.path, c.dir, c.select);
  }
}

TEST_F(RevealTargetTest, RootsHaveNoParent) {
  // The empty path fails here, unlike a bare name, whose dir is merely empty.
  for (const std::string root : {"/", "", "C:\\", "C:"}) {
    SCOPED_TRACE(root);
    const auto answer = reveal(root);
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, "No parent directory");
  }
}

TEST_F(RevealTargetTest, ShortcutsLeadToTheirExistingTarget) {
  const std::string target = scratch.write("Data/doc.txt", "x");
  const std::string base_target = scratch.write("Elsewhere/base.txt", "x");
  const std::string target_folder = scratch.make_folder("Data/Sub");
  // Relative paths start from the folder of the shortcut, so ..\Data\doc.txt in Links leads to
  // Data/doc.txt. A relative path that exists wins over the base path.
  const struct {
    const char* what;
    test_support::LnkSpec spec;
    std::string select;  // empty: the shortcut itself
  } cases[] = {
      {"relative path", {.relative_path = "..\\Data\\doc.txt"}, target},
      {"relative path to a folder", {.relative_path = "..\\Data\\Sub"}, target_folder},
      {"relative path before the base path",
       {.local_base_path = base_target, .relative_path = "..\\Data\\doc.txt"},
       target},
      {"base path when the relative path is gone",
       {.local_base_path = base_target, .relative_path = "..\\Data\\gone.txt"},
       base_target},
      {"base path and suffix",
       {.local_base_path = scratch.path("Elsewhere/"), .common_path_suffix = "base.txt"},
       base_target},
      {"nothing that exists", {.local_base_path = scratch.path("gone"), .relative_path = "gone.txt"}, ""},
      {"base path in another system's form", {.local_base_path = "C:\\Data\\doc.txt"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The upper-case ending checks that the extension is matched without regard to case.
    const std::string link = scratch.write("Links/Doc.LNK", lnk_bytes(c.spec));
    const std::string select = c.select.empty() ? link : c.select;
    // The expected folder is that of the selected item: Data for Data/Sub, and Links when the
    // shortcut itself is selected.
    expect_reveal(link, std::filesystem::path(select).parent_path().string(), select);
  }
}

TEST_F(RevealTargetTest, DamagedShortcutsSelectThemselves) {
  std::string huge_offset = lnk_bytes({.local_base_path = scratch.path("Data"), .relative_path = "x"});
  // This offset is 256 short of 2^32, far past the end of the file, and adding it to a start of
  // 256 or more would wrap in 32 bits.
  test_support::set_u32(huge_offset, test_support::lnk_info_base_offset_at, 0xFFFFFF00);
  // Bytes without a shortcut header, a bad offset and an empty file must each give a normal
  // answer, not an error.
  for (const std::string& bytes : {std::string("garbage"), huge_offset, std::string()}) {
    const std::string link = scratch.write("Links/broken.lnk", bytes);
    expect_reveal(link, scratch.path("Links"), link);
  }
  // A name that only ends like a shortcut is not read as one.
  scratch.write("Data/doc.txt", "x");
  // The bytes are a valid shortcut to the existing Data/doc.txt, so reading them would change the
  // answer; only the name's ending prevents that.
  const std::string not_a_link = scratch.write("Links/a.lnk.txt", lnk_bytes({.relative_path = "..\\Data\\doc.txt"}));
  expect_reveal(not_a_link, scratch.path("Links"), not_a_link);
}

}  // namespace
