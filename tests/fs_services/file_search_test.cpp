// Searching below a folder and adding up folder sizes, on small real trees.
#include <gtest/gtest.h>

#include <algorithm>

#include "fs_services/file_search.h"
#include "scoped_env.h"
#include "support/scratch_folder.h"

namespace {

using fs_services::SearchFilters;
using test_support::ScratchFolder;

// Turns entries into paths below the scratch root with "/" between the parts, sorted, so that
// expectations depend neither on the platform nor on the order of the walk.
std::vector<std::string> relative_paths(const ScratchFolder& scratch,
                                        const std::vector<fs_services::FileEntry>& found) {
  std::vector<std::string> paths;
  for (const auto& entry : found) {
    // The start folder itself becomes "."; otherwise the root and the separator after it are cut
    // off, so "<root>/Docs/old.log" becomes "Docs/old.log".
    std::string relative = entry.path == scratch.root() ? "." : entry.path.substr(scratch.root().size() + 1);
    std::replace(relative.begin(), relative.end(), test_support::path_separator, '/');
    paths.push_back(relative);
  }
  // The sort is by byte value: a dot comes before capitals and capitals before small letters,
  // hence ".hidden.txt", "B.Txt", "Docs", "a.txt". Expected lists must be written in this order.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// 2024-03-05 12:00 UTC, and a day before and after.
constexpr long day = 86400;
constexpr long march_5 = 1709640000;

// One tree of twelve entries, counting the start folder, with known sizes and times. The expected
// lists below depend on all of it, so an entry added here changes several of them.
class SearchTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // `tz` has set the variable by now, as members are built before SetUp runs. The C library has
    // to be told to read it again, or dates would be worked out in the machine's own zone.
    tzset();
    scratch.write("a.txt", "12345");
    scratch.write("B.Txt", "1234567890");
    scratch.write("noext", "1");
    scratch.write("Docs/report.TXT", "123");
    scratch.write("Docs/old.log", "");
    scratch.write(".hidden.txt", "xx");
    scratch.make_folder("target/inner");
    scratch.write("target/inner/big.bin", std::string(1000, 'x'));
    // The link's name ends in .txt though it leads to a folder, and its target text "target" is 6
    // bytes long. The type and size filters below rely on both.
    scratch.make_link("folder_link.txt", "target");
    for (const char* file :
         {"a.txt", "B.Txt", "noext", "Docs/report.TXT", "Docs/old.log", ".hidden.txt", "target/inner/big.bin"}) {
      test_support::set_mtime(scratch.path(file), march_5);
    }
    // This has to follow the loop, which gave the same file the later time. Ten days before is 24
    // February 2024.
    test_support::set_mtime(scratch.path("Docs/old.log"), march_5 - 10 * day);
    // Folder times are set after all the files are made, because creating an entry changes the
    // time of the folder that holds it.
    test_support::set_mtime(scratch.path("Docs"), march_5 - 10 * day);
    for (const char* folder : {"target/inner", "target", "folder_link.txt", "."}) {
      test_support::set_mtime(scratch.path(folder), march_5);
    }
  }

  // The default maximum of 200 is far above the twelve entries, so a test that doesn't pass one
  // sees every match.
  std::vector<std::string> search(const std::string& query, const SearchFilters& filters = {},
                                  std::uint64_t max = 200) {
    return relative_paths(scratch, fs_services::search_files(scratch.root(), query, max, filters).entries);
  }

  test_support::ScopedEnv tz{"TZ", "UTC0"};
  // The start folder is matched by name too, so it gets a fixed name that contains none of the
  // queries used here. A random one could match by chance.
  ScratchFolder scratch{test_support::temporary_folder(), "searched"};
};

using Paths = std::vector<std::string>;

TEST_F(SearchTree, NameContainsTheLowerCasedQuery) {
  EXPECT_EQ(search("TXT"), (Paths{".hidden.txt", "B.Txt", "Docs/report.TXT", "a.txt", "folder_link.txt"}));
  EXPECT_EQ(search("docs"), (Paths{"Docs"}));
  EXPECT_EQ(search("big"), Paths{"target/inner/big.bin"});  // once: the link to target is not entered
  EXPECT_EQ(search("inner"), (Paths{"target/inner"}));
  // Found, the link to a folder is told as a folder, to be opened as one.
  const auto link = fs_services::search_files(scratch.root(), "folder_link", 200, {}).entries;
  // The size is asserted before the first element is used, as indexing an empty vector is
  // undefined.
  ASSERT_EQ(link.size(), 1u);
  EXPECT_TRUE(link[0].is_dir);
  EXPECT_TRUE(link[0].is_symlink);
}

TEST_F(SearchTree, StartFolderIsTheFirstCandidate) {
  // Nothing inside Docs has "docs" in its own name, so the one match is the folder the search
  // starts from; the path above a name does not count.
  const auto found = fs_services::search_files(scratch.path("Docs"), "docs", 200, {}).entries;
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path, scratch.path("Docs"));
  EXPECT_TRUE(found[0].is_dir);
  // An empty query matches each entry, so the maximum alone ends this search, and the root must
  // come first.
  const auto everything = fs_services::search_files(scratch.root(), "", 3, {}).entries;
  ASSERT_EQ(everything.size(), 3u);
  EXPECT_EQ(everything[0].path, scratch.root());
}

TEST_F(SearchTree, HiddenEntriesAreAnsweredMarked) {
  const auto found = fs_services::search_files(scratch.root(), ".hidden", 200, {}).entries;
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].is_hidden);
}

TEST_F(SearchTree, Filters) {
  struct Case {
    const char* label;
    // Filters a case doesn't name stay unset. A type or size filter leaves folders out, while
    // dates apply to folders as well.
    SearchFilters filters;
    Paths expected;
  };
  // Two cases rest on the calendar: "2024-13-40" has no such month, and "2024-02-30" is past the
  // end of February even in a leap year. Neither may be moved to a nearby date, as that would set
  // a bound.
  const Case cases[] = {
      {"types, any case, no folders",
       {.file_types = std::vector<std::string>{"TXT"}},
       {".hidden.txt", "B.Txt", "Docs/report.TXT", "a.txt", "folder_link.txt"}},
      {"empty type finds files without extension",
       {.file_types = std::vector<std::string>{"log", ""}},
       {"Docs/old.log", "noext"}},
      {"a leading dot never matches", {.file_types = std::vector<std::string>{".txt"}}, {}},
      {"empty type list counts as none",
       {.file_types = std::vector<std::string>{}},
       {".", ".hidden.txt", "B.Txt", "Docs", "Docs/old.log", "Docs/report.TXT", "a.txt", "folder_link.txt", "noext",
        "target", "target/inner", "target/inner/big.bin"}},
      {"size bounds inclusive, no folders", {.min_size = 3, .max_size = 5}, {"Docs/report.TXT", "a.txt"}},
      {"an upper size bound alone leaves folders out", {.max_size = 0}, {"Docs/old.log"}},
      {"a link's own size counts", {.min_size = 6, .max_size = 6}, {"folder_link.txt"}},
      {"dates inclusive, folders too",
       {.date_from = "2024-03-05", .date_to = "2024-03-05"},
       {".", ".hidden.txt", "B.Txt", "Docs/report.TXT", "a.txt", "folder_link.txt", "noext", "target", "target/inner",
        "target/inner/big.bin"}},
      {"upper bound only", {.date_to = "2024-03-04"}, {"Docs", "Docs/old.log"}},
      {"invalid dates set no bound",
       {.date_from = "2024-13-40", .date_to = "2024-02-30"},
       {".", ".hidden.txt", "B.Txt", "Docs", "Docs/old.log", "Docs/report.TXT", "a.txt", "folder_link.txt", "noext",
        "target", "target/inner", "target/inner/big.bin"}},
  };
  // With an empty query the filters alone decide what is found.
  for (const auto& c : cases) EXPECT_EQ(search("", c.filters), c.expected) << c.label;
}

TEST_F(SearchTree, MaxResultsCapsTheWalk) {
  EXPECT_TRUE(search("", {}, 0).empty());
  EXPECT_EQ(search("", {}, 1), Paths{"."});
  // Only the number is checked, since which two of the five matches come first depends on the
  // order of the walk.
  EXPECT_EQ(search("txt", {}, 2).size(), 2u);
  // Folders met first do not use up the cap of a search for files.
  EXPECT_EQ(search("", {.min_size = 1000}, 1), Paths{"target/inner/big.bin"});
  // The root, met first, is no match for this filter, so the single place is still free when
  // big.bin is reached.
  EXPECT_EQ(search("", {.file_types = std::vector<std::string>{"bin"}}, 1), Paths{"target/inner/big.bin"});
}

TEST_F(SearchTree, TellsWhetherMoreMatchThanItAnswers) {
  // "txt" matches five entries.
  const std::pair<std::uint64_t, bool> cases[] = {{4, true}, {5, false}, {6, false}, {1, true}};
  for (const auto& [max, reached] : cases) {
    const auto found = fs_services::search_files(scratch.root(), "txt", max, {});
    EXPECT_EQ(found.entries.size(), std::min<std::uint64_t>(max, 5)) << max;
    EXPECT_EQ(found.limit_reached, reached) << max;
  }
}

#ifndef _WIN32
// A date after 2262 (ext4's last second) is found by a search of its day and shown as it is.
TEST(Search, DateAfter2262) {
  const test_support::ScopedEnv tz("TZ", "UTC0");
  tzset();
  ScratchFolder scratch;
  // 64-bit nanoseconds since 1970 run out in 2262, so a time kept that way would overflow here.
  // The value is 22:38:55 UTC on the day searched for.
  test_support::set_mtime(scratch.write("far.txt"), 15032385535);
  const auto found =
      fs_services::search_files(scratch.root(), "far", 200, {.date_from = "2446-05-10", .date_to = "2446-05-10"});
  ASSERT_EQ(found.entries.size(), 1u);
  EXPECT_EQ(found.entries[0].modified, "10.05.2446 22:38");
  // The sortable form puts the year first and keeps the seconds, so comparing it as text gives the
  // order in time.
  EXPECT_EQ(found.entries[0].modified_sort, "2446-05-10 22:38:55");
}
#endif

TEST(Search, DepthFiveIsTheDeepest) {
  // The name "start" has no "d" in it, which keeps the start folder out of the matches.
  ScratchFolder scratch{test_support::temporary_folder(), "start"};
  scratch.write("d1/d2/d3/d4/d5/deep6.txt");
  scratch.write("d1/d2/d3/d4/deep5.txt");
  const auto found = relative_paths(scratch, fs_services::search_files(scratch.root(), "d", 200, {}).entries);
  // Entries directly in the start folder are at depth 1. That puts d5 and deep5.txt at depth 5,
  // where both are still found, and deep6.txt at 6, where it is not.
  EXPECT_EQ(found, (Paths{"d1", "d1/d2", "d1/d2/d3", "d1/d2/d3/d4", "d1/d2/d3/d4/d5", "d1/d2/d3/d4/deep5.txt"}));
}

TEST(Search, MissingStartGivesNothing) {
  EXPECT_TRUE(fs_services::search_files("/nonexistent/fs-test", "", 10, {}).entries.empty());
}

// The sum for "sub" is 3: its two links add neither their own size nor that of their targets. The
// root gives 5 + 3 + 10000 = 10008, with "big" counted once in spite of the link to it. A plain
// file as the start gives its own size, and a missing path gives 0.
TEST(FolderSize, PlainFilesOnlyAndNoLinkFollowed) {
  ScratchFolder scratch;
  scratch.write("a", "12345");
  scratch.write("sub/b", "123");
  scratch.write("big/huge", std::string(10000, 'x'));
  scratch.make_link("sub/to_big", scratch.path("big"));
  scratch.make_link("sub/to_file", scratch.path("a"));
  EXPECT_EQ(fs_services::calculate_dir_size(scratch.path("sub")), 3u);
  EXPECT_EQ(fs_services::calculate_dir_size(scratch.root()), 10008u);
  EXPECT_EQ(fs_services::calculate_dir_size(scratch.path("a")), 5u);
  EXPECT_EQ(fs_services::calculate_dir_size(scratch.path("missing")), 0u);
  // A link given as the start is entered.
  EXPECT_EQ(fs_services::calculate_dir_size(scratch.path("sub/to_big")), 10000u);
}

// One link leads back to the root and one to its own folder. Following either would count the file
// again or never end, so 4 means the file was met once.
TEST(FolderSize, LinkCycleEnds) {
  ScratchFolder scratch;
  scratch.write("loop/file", "1234");
  scratch.make_link("loop/back", scratch.root());
  scratch.make_link("loop/self", ".");
  EXPECT_EQ(fs_services::calculate_dir_size(scratch.root()), 4u);
}

}  // namespace
