// Searching below a folder and adding up folder sizes, on small real trees.
#include <gtest/gtest.h>

#include "fs_services/file_search.h"
#include "scratch_files.h"

namespace {

using fs_services::SearchFilters;
using test_files::ScratchFolder;

std::vector<std::string> relative_paths(const ScratchFolder& scratch, const std::vector<fs_services::FileEntry>& found) {
  std::vector<std::string> paths;
  for (const auto& entry : found) {
    paths.push_back(entry.path == scratch.path() ? "." : entry.path.substr(scratch.path().size() + 1));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// 2024-03-05 12:00 UTC, and a day before and after.
constexpr long day = 86400;
constexpr long march_5 = 1709640000;

class SearchTree : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
    scratch.file("a.txt", "12345");
    scratch.file("B.Txt", "1234567890");
    scratch.file("noext", "1");
    scratch.file("Docs/report.TXT", "123");
    scratch.file("Docs/old.log", "");
    scratch.file(".hidden.txt", "xx");
    scratch.folder("target/inner");
    scratch.file("target/inner/big.bin", std::string(1000, 'x'));
    scratch.link("folder_link.txt", "target");
    for (const char* file : {"a.txt", "B.Txt", "noext", "Docs/report.TXT", "Docs/old.log", ".hidden.txt",
                             "target/inner/big.bin"}) {
      test_files::set_mtime(scratch.at(file), march_5);
    }
    test_files::set_mtime(scratch.at("Docs/old.log"), march_5 - 10 * day);
    test_files::set_mtime(scratch.at("Docs"), march_5 - 10 * day);
    for (const char* folder : {"target/inner", "target", "folder_link.txt", "."}) {
      test_files::set_mtime(scratch.at(folder), march_5);
    }
  }
  void TearDown() override { unsetenv("TZ"); }

  std::vector<std::string> search(const std::string& query, const SearchFilters& filters = {},
                                  std::uint64_t max = 200) {
    return relative_paths(scratch, fs_services::search_files(scratch.path(), query, max, filters));
  }

  ScratchFolder scratch{"/tmp", "searched"};
};

using Paths = std::vector<std::string>;

TEST_F(SearchTree, NameContainsTheLowerCasedQuery) {
  EXPECT_EQ(search("TXT"), (Paths{".hidden.txt", "B.Txt", "Docs/report.TXT", "a.txt", "folder_link.txt"}));
  EXPECT_EQ(search("docs"), (Paths{"Docs"}));
  EXPECT_EQ(search("big"), Paths{"target/inner/big.bin"});  // once: the link to target is not entered
  EXPECT_EQ(search("inner"), (Paths{"target/inner"}));
}

TEST_F(SearchTree, StartFolderIsTheFirstCandidate) {
  const auto found = fs_services::search_files(scratch.at("Docs"), "docs", 200, {});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path, scratch.at("Docs"));
  EXPECT_TRUE(found[0].is_dir);
  const auto everything = fs_services::search_files(scratch.path(), "", 3, {});
  ASSERT_EQ(everything.size(), 3u);
  EXPECT_EQ(everything[0].path, scratch.path());
}

TEST_F(SearchTree, HiddenEntriesAreAnsweredMarked) {
  const auto found = fs_services::search_files(scratch.path(), ".hidden", 200, {});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].is_hidden);
}

TEST_F(SearchTree, Filters) {
  struct Case {
    const char* label;
    SearchFilters filters;
    Paths expected;
  };
  const Case cases[] = {
      {"types, any case", {.file_types = std::vector<std::string>{"TXT"}},
       {".", ".hidden.txt", "B.Txt", "Docs", "Docs/report.TXT", "a.txt", "folder_link.txt", "target", "target/inner"}},
      {"empty type finds files without extension", {.file_types = std::vector<std::string>{"log", ""}},
       {".", "Docs", "Docs/old.log", "noext", "target", "target/inner"}},
      {"a leading dot never matches", {.file_types = std::vector<std::string>{".txt"}},
       {".", "Docs", "target", "target/inner"}},
      {"empty type list counts as none", {.min_size = 5, .file_types = std::vector<std::string>{}},
       {".", "B.Txt", "Docs", "a.txt", "folder_link.txt", "target", "target/inner", "target/inner/big.bin"}},
      {"size bounds inclusive, files only", {.min_size = 3, .max_size = 5},
       {".", "Docs", "Docs/report.TXT", "a.txt", "target", "target/inner"}},
      {"a link's own size counts", {.min_size = 6, .max_size = 6},
       {".", "Docs", "folder_link.txt", "target", "target/inner"}},
      {"dates inclusive, folders too", {.date_from = "2024-03-05", .date_to = "2024-03-05"},
       {".", ".hidden.txt", "B.Txt", "Docs/report.TXT", "a.txt", "folder_link.txt", "noext", "target", "target/inner",
        "target/inner/big.bin"}},
      {"upper bound only", {.date_to = "2024-03-04"}, {"Docs", "Docs/old.log"}},
      {"invalid dates set no bound", {.date_from = "2024-13-40", .date_to = "2024-02-30"},
       {".", ".hidden.txt", "B.Txt", "Docs", "Docs/old.log", "Docs/report.TXT", "a.txt", "folder_link.txt", "noext",
        "target", "target/inner", "target/inner/big.bin"}},
  };
  for (const auto& c : cases) EXPECT_EQ(search("", c.filters), c.expected) << c.label;
}

TEST_F(SearchTree, MaxResultsCapsTheWalk) {
  EXPECT_TRUE(search("", {}, 0).empty());
  EXPECT_EQ(search("", {}, 1), Paths{"."});
  EXPECT_EQ(search("txt", {}, 2).size(), 2u);
}

TEST(Search, DepthFiveIsTheDeepest) {
  ScratchFolder scratch{"/tmp", "start"};
  scratch.file("d1/d2/d3/d4/d5/deep6.txt");
  scratch.file("d1/d2/d3/d4/deep5.txt");
  const auto found = relative_paths(scratch, fs_services::search_files(scratch.path(), "d", 200, {}));
  EXPECT_EQ(found, (Paths{"d1", "d1/d2", "d1/d2/d3", "d1/d2/d3/d4", "d1/d2/d3/d4/d5", "d1/d2/d3/d4/deep5.txt"}));
}

TEST(Search, MissingStartGivesNothing) {
  EXPECT_TRUE(fs_services::search_files("/nonexistent/fs-test", "", 10, {}).empty());
}

TEST(FolderSize, PlainFilesOnlyAndNoLinkFollowed) {
  ScratchFolder scratch;
  scratch.file("a", "12345");
  scratch.file("sub/b", "123");
  scratch.file("big/huge", std::string(10000, 'x'));
  scratch.link("sub/to_big", scratch.at("big"));
  scratch.link("sub/to_file", scratch.at("a"));
  EXPECT_EQ(fs_services::calculate_dir_size(scratch.at("sub")), 3u);
  EXPECT_EQ(fs_services::calculate_dir_size(scratch.path()), 10008u);
  EXPECT_EQ(fs_services::calculate_dir_size(scratch.at("a")), 5u);
  EXPECT_EQ(fs_services::calculate_dir_size(scratch.at("missing")), 0u);
  // A link given as the start is entered.
  EXPECT_EQ(fs_services::calculate_dir_size(scratch.at("sub/to_big")), 10000u);
}

TEST(FolderSize, LinkCycleEnds) {
  ScratchFolder scratch;
  scratch.file("loop/file", "1234");
  scratch.link("loop/back", scratch.path());
  scratch.link("loop/self", ".");
  EXPECT_EQ(fs_services::calculate_dir_size(scratch.path()), 4u);
}

}  // namespace
