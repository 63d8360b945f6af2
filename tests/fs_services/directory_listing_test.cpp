// Listing real folders: errors, hidden entries, links and the order of the answer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <set>

#include "fs_services/directory_listing.h"
#include "fs_services/entry_list_json.h"
#include "fs_services/file_entry.h"
#include "platform/dir_listing.h"
#include "scoped_env.h"
#include "support/listing_records.h"
#include "support/scratch_folder.h"

namespace {

using fs_services::FileEntry;
using fs_services::read_directory;
using test_support::ScratchFolder;

// The pointer leads into `entries`, so it holds only while that vector lives and is not changed. A
// name that is absent gives nullptr, which is why the test of links checks the pointer before it
// reads through it.
const FileEntry* find_entry(const std::vector<FileEntry>& entries, const std::string& name) {
  for (const auto& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The listing's answer of `folder`, having checked that what the page makes of it is the
// records, field for field, in their order.
Json answer_checked_against_records(const std::string& folder, bool show_hidden) {
  // The folder is read twice, once for the records and once for the JSON, so nothing may change in
  // it between the two calls.
  const auto records = read_directory(folder, show_hidden);
  const auto answer = fs_services::read_directory_json(folder, show_hidden);
  // ASSERT_ macros need a function that returns void, so a failure is recorded by hand. The
  // stand-by answer keeps the normal shape, a header with no kinds, so that a caller indexing
  // `answer[0]["kinds"]` still works.
  if (!records || !answer) {
    ADD_FAILURE() << "no listing of " << folder;
    return Json::array({Json{{"folder", folder}, {"kinds", Json::array()}}});
  }
  const auto read = common::parse_json(answer->text(), 8);
  // The records go through text and back as well, so both sides have been through the same JSON
  // writing and parsing before they are compared.
  const auto expected = common::parse_json(fs_services::entry_list_json(*records).text(), 8);
  if (!read || !expected) {
    ADD_FAILURE() << "the answer or the records are not JSON";
    return Json::array({Json{{"folder", folder}, {"kinds", Json::array()}}});
  }
  EXPECT_EQ(test_support::listing_records(*read), *expected) << folder << " hidden shown: " << show_hidden;
  return *read;
}

// Keeps the order of the entries, so one comparison of the result finds a missing, an extra and a
// misplaced entry alike.
std::vector<std::string> names_of(const std::vector<FileEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

TEST(ReadDirectory, FailuresNameTheGivenPath) {
  ScratchFolder scratch;
  const std::string file = scratch.write("plain.txt", "x");
  auto missing = read_directory(scratch.path("nowhere"), false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "Path does not exist: " + scratch.path("nowhere"));
  auto not_folder = read_directory(file, false);
  ASSERT_FALSE(not_folder);
  EXPECT_EQ(not_folder.error().text, "Path is not a directory: " + file);
  // The link itself exists but leads nowhere: the message names the link that was asked for, not
  // its target.
  auto dangling = read_directory(scratch.make_link("dangling", "nowhere"), false);
  ASSERT_FALSE(dangling);
  EXPECT_EQ(dangling.error().text, "Path does not exist: " + scratch.path("dangling"));
  auto empty = read_directory("", false);  // not the working folder
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().text, "Path does not exist: ");
}

TEST(ReadDirectory, EmptyFolderGivesEmptyList) {
  ScratchFolder scratch;
  auto entries = read_directory(scratch.root(), true);
  ASSERT_TRUE(entries);
  EXPECT_TRUE(entries->empty());
}

TEST(ReadDirectory, SortedFoldersFirstWithPathsJoined) {
  ScratchFolder scratch;
  // The names pin down the sort. "_" comes before "Alpha.md", which holds when letters compare as
  // lower case ("_" is 0x5F, "A" 0x41, "a" 0x61). "file10" comes before "file2", as digits compare
  // one by one and not as numbers. "я" (U+044F) comes before "ё" (U+0451), by code point and not
  // by alphabet.
  for (const char* name : {"b.txt", "Alpha.md", "я.txt", "ё.txt", "_under", "file10", "file2"}) scratch.write(name);
  scratch.make_folder("zeta");
  scratch.make_folder("Beta");
  // The folder is given with a separator at its end, which joining the entry names must not
  // double.
  auto entries = read_directory(scratch.root() + test_support::path_separator, false);
  ASSERT_TRUE(entries);
  EXPECT_EQ(names_of(*entries), (std::vector<std::string>{"Beta", "zeta", "_under", "Alpha.md", "b.txt", "file10",
                                                          "file2", "я.txt", "ё.txt"}));
  EXPECT_EQ(find_entry(*entries, "b.txt")->path, scratch.path("b.txt"));  // no doubled separator
  EXPECT_TRUE(find_entry(*entries, "zeta")->is_dir);
}

TEST(ReadDirectory, HiddenEntriesOnlyWhenAsked) {
  ScratchFolder scratch;
  scratch.write(".secret");
  scratch.write("shown");
  scratch.make_folder(".cache");
  auto shown = read_directory(scratch.root(), false);
  ASSERT_TRUE(shown);
  EXPECT_EQ(names_of(*shown), std::vector<std::string>{"shown"});
  auto all = read_directory(scratch.root(), true);
  ASSERT_TRUE(all);
  EXPECT_EQ(names_of(*all), (std::vector<std::string>{".cache", ".secret", "shown"}));
  EXPECT_TRUE(find_entry(*all, ".secret")->is_hidden);
  EXPECT_FALSE(find_entry(*all, "shown")->is_hidden);
}

TEST(ReadDirectory, LinksAreWhatTheyLeadToAndHideThroughTheirTarget) {
  ScratchFolder scratch;
  scratch.make_folder("target_folder");
  scratch.write("target_folder/inside.txt");
  scratch.make_folder(".hidden_folder");
  scratch.write("afile", "12345");
  scratch.make_link("a_link_to_folder", "target_folder");
  scratch.make_link("visible_name", ".hidden_folder");
  scratch.make_link("to_file", "afile");
  scratch.make_link("dangling", "nowhere");
  scratch.make_link(".dangling_dot", "nowhere");
  // A link to itself can never be resolved, yet the listing must neither fail nor drop it.
  scratch.make_link("loop", "loop");
  auto entries = read_directory(scratch.root(), true);
  ASSERT_TRUE(entries);

  // A link to a folder is a folder that is a link, as on Windows; one that leads to no folder
  // (a file, nothing, itself) is a file.
  struct Expected {
    const char* name;
    bool is_dir;
    bool is_hidden;
  };
  // "visible_name" has no dot but counts as hidden because ".hidden_folder" behind it is.
  // ".dangling_dot" has no target to ask, so its own dot decides.
  for (const Expected& expected : {Expected{"a_link_to_folder", true, false}, Expected{"visible_name", true, true},
                                   Expected{"to_file", false, false}, Expected{"dangling", false, false},
                                   Expected{".dangling_dot", false, true}, Expected{"loop", false, false}}) {
    const FileEntry* entry = find_entry(*entries, expected.name);
    // Stops here when the entry is absent, since the lines below read through the pointer.
    ASSERT_NE(entry, nullptr) << expected.name;
    EXPECT_EQ(entry->is_dir, expected.is_dir) << expected.name;
    EXPECT_TRUE(entry->is_symlink) << expected.name;
    EXPECT_EQ(entry->is_hidden, expected.is_hidden) << expected.name;  // through the target, else the dot rule
  }
  EXPECT_EQ(names_of(*entries),
            (std::vector<std::string>{".hidden_folder", "a_link_to_folder", "target_folder", "visible_name",
                                      ".dangling_dot", "afile", "dangling", "loop", "to_file"}));

  // Without hidden entries three rows go: ".hidden_folder", ".dangling_dot" and also
  // "visible_name", whose own name would not have hidden it.
  auto visible = read_directory(scratch.root(), false);
  ASSERT_TRUE(visible);
  EXPECT_EQ(names_of(*visible),
            (std::vector<std::string>{"a_link_to_folder", "target_folder", "afile", "dangling", "loop", "to_file"}));
  // Opening the row lists the folder behind it.
  auto through = read_directory(find_entry(*visible, "a_link_to_folder")->path, true);
  ASSERT_TRUE(through);
  EXPECT_EQ(names_of(*through), std::vector<std::string>{"inside.txt"});
}

TEST(ReadDirectory, SizeReadOnlyAndTimesOfTheEntryItself) {
  ScratchFolder scratch;
  const std::string file = scratch.write("data.bin", std::string(1234, 'x'));
  const std::string locked = scratch.write("locked.txt", "x");
  chmod(locked.c_str(), 0444);
  // 1709626062 is 5 March 2024, 08:07:42 UTC. The displayed time drops the 42 seconds, while the
  // sort key keeps them and puts the year first, so that comparing the texts compares the times.
  test_support::set_mtime(file, 1709626062);
  // The expected texts are in UTC. The variable has to be set before tzset(), which makes the C
  // library take up the new zone.
  test_support::ScopedEnv tz("TZ", "UTC0");
  tzset();
  auto entries = read_directory(scratch.root(), false);
  ASSERT_TRUE(entries);
  const FileEntry* data = find_entry(*entries, "data.bin");
  EXPECT_EQ(data->size, 1234u);
  EXPECT_EQ(data->modified, "05.03.2024 08:07");
  EXPECT_EQ(data->modified_sort, "2024-03-05 08:07:42");
  EXPECT_EQ(data->extension, "bin");
  EXPECT_FALSE(data->readonly);
  EXPECT_TRUE(find_entry(*entries, "locked.txt")->readonly);
  // The creation time is the moment the test ran, so only the length of its text can be checked:
  // 16 characters.
  if (!data->created.empty()) {  // when the file system keeps creation times
    EXPECT_EQ(data->created.size(), std::string("05.03.2024 08:07").size());
  }
}

// Large enough to be split over threads: the order must still be the one sort, and names
// that differ only in case keep the order the folder gives them in, whichever thread had them.
class LargeFolder : public ::testing::Test {
 protected:
  // Runs anew before each test of the fixture. The numbers go down, from f10000 to f4001, so the
  // files are not made in sorted order. Every third number also gets an "F" twin that differs only
  // in case, giving the ties whose order is tested.
  void SetUp() override {
    for (int i = 0; i < 6000; ++i) {
      scratch.write("f" + std::to_string(10000 - i));
      if (case_sensitive && i % 3 == 0) scratch.write("F" + std::to_string(10000 - i));
      if (i % 100 == 0) scratch.make_folder("dir" + std::to_string(i));
    }
    scratch.write(".hidden");
  }

#ifdef _WIN32
  // Here "F10000" would open the same file as "f10000", so no twins are made and the expected
  // count leaves them out.
  static constexpr bool case_sensitive = false;
#else
  static constexpr bool case_sensitive = true;
#endif
  ScratchFolder scratch;
};

TEST_F(LargeFolder, ListsEveryEntryOnceInOrder) {
  auto entries = read_directory(scratch.root(), false);
  ASSERT_TRUE(entries);
  // 6000 "f" files, 2000 "F" twins (every third of 6000) and 60 folders (every hundredth) make
  // 8060, or 6060 without the twins. ".hidden" is not counted, as hidden entries were not asked
  // for.
  ASSERT_EQ(entries->size(), case_sensitive ? 8060u : 6060u);
  const auto folder = platform::Directory::open(scratch.root());
  ASSERT_TRUE(folder);
  std::map<std::string, std::size_t> listed_at;
  // The size of the map before each insertion serves as the position: 0 for the first name the
  // folder gives, 1 for the next.
  for (const auto& listed : folder->read_names()) listed_at.emplace(listed.name, listed_at.size());
  for (std::size_t i = 1; i < entries->size(); ++i) {
    const FileEntry& before = (*entries)[i - 1];
    const FileEntry& after = (*entries)[i];
    // Neighbours must either be in sorted order or tie and stand as the folder gave them. A name
    // listed twice fails too: it ties with itself, and its position is not less than itself.
    ASSERT_TRUE(fs_services::compare_entries(before, after) ||
                (!fs_services::compare_entries(after, before) && listed_at[before.name] < listed_at[after.name]))
        << before.name << " before " << after.name;
  }
}

// What the page makes of the answer is the records, field for field, in their order.
TEST_F(LargeFolder, AnswerGivesTheRecords) {
  for (const bool show_hidden : {false, true}) {
    const Json answer = answer_checked_against_records(scratch.root(), show_hidden);
    // One kind for each extension label, however many entries and threads met it.
    std::set<std::string> labels;
    // insert() answers false in `second` for a label already met, so a kind listed twice fails.
    for (const Json& kind : answer[0]["kinds"]) EXPECT_TRUE(labels.insert(kind[0].get<std::string>()).second) << kind;
  }
}

// Every flag and time of a row, as the page reads them, is the record's.
TEST(ReadDirectoryJson, AnswerGivesTheRecordsOfEveryKindOfEntry) {
  ScratchFolder scratch;
  scratch.make_folder("target_folder");
  scratch.make_folder(".hidden_folder");
  // 400 days before 1970, that is 27 November 1968: a negative time must come through both forms
  // alike.
  test_support::set_mtime(scratch.write("old.DAT", "12345"), -86400 * 400);
  chmod(scratch.write("locked.txt", "x").c_str(), 0444);
  scratch.make_link("a_link_to_folder", "target_folder");
  scratch.make_link("visible_name", ".hidden_folder");
  scratch.make_link("dangling", "nowhere");
  answer_checked_against_records(scratch.root(), true);
}

TEST(ReadDirectoryJson, EntriesOfOneExtensionShareAKind) {
  ScratchFolder scratch;
  // The extension is what follows the last dot, in lower case: "c.tar.GZ" and "e.gz" share "gz",
  // "a.TXT" and "b.txt" share "txt", and "d" has the empty one. Five entries thus need three
  // kinds.
  for (const char* name : {"a.TXT", "b.txt", "c.tar.GZ", "d", "e.gz"}) scratch.write(name);
  const auto answer = common::parse_json(fs_services::read_directory_json(scratch.root(), true)->text(), 8);
  ASSERT_TRUE(answer);
  const Json& kinds = (*answer)[0]["kinds"];
  std::map<std::string, Json> kind_of;
  // Rows start at 1, as element 0 is the header that holds the kinds. A row has its name in column
  // 0 and, in column 5, the index of its kind.
  for (std::size_t at = 1; at < answer->size(); ++at)
    kind_of[(*answer)[at][0]] = kinds[(*answer)[at][5].get<std::size_t>()];
  EXPECT_EQ(kinds.size(), 3u) << kinds;
  EXPECT_EQ(kind_of["a.TXT"], kind_of["b.txt"]);
  EXPECT_EQ(kind_of["c.tar.GZ"], kind_of["e.gz"]);
  EXPECT_EQ(kind_of["a.TXT"], Json::array({"txt", "text/plain"}));
  EXPECT_EQ(kind_of["d"], Json::array({"", "application/octet-stream"}));
}

// Windows: the listing's own conversion of such times is tested in win32/dir_listing_win_test.
#ifndef _WIN32
// Dates after 2262, beyond a 64-bit count of nanoseconds, listed as the file system keeps them:
// the last second ext4 holds, and the last of the year 9999 on tmpfs.
TEST(ReadDirectoryJson, DatesAfter2262AreListedAsKept) {
  test_support::ScopedEnv tz("TZ", "UTC0");
  tzset();
  struct Case {
    std::string parent;
    std::int64_t seconds;
    const char* display;
    const char* sort;
  };
  // A signed 64-bit count of nanoseconds ends at about 9223372036 seconds; both times here lie
  // beyond it, so any step through such a count would give another date.
  const Case cases[] = {
      {test_support::temporary_folder(), 15032385535, "10.05.2446 22:38", "2446-05-10 22:38:55"},
      {"/dev/shm", 253402300799, "31.12.9999 23:59", "9999-12-31 23:59:59"},
  };
  for (const auto& c : cases) {
    ScratchFolder scratch(c.parent);
    test_support::set_mtime(scratch.write("far.txt"), c.seconds);
    const Json answer = answer_checked_against_records(scratch.root(), false);
    // The header and the one file. Column 3 of the row is the modification time in whole seconds.
    ASSERT_EQ(answer.size(), 2u) << answer;
    EXPECT_EQ(answer[1][3], c.seconds) << c.parent;
    const auto entries = read_directory(scratch.root(), false);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->at(0).modified, c.display) << c.parent;
    EXPECT_EQ(entries->at(0).modified_sort, c.sort) << c.parent;
  }
}
#endif

TEST(ReadDirectoryJson, EmptyFolderAndFailures) {
  ScratchFolder scratch;
  scratch.make_folder("empty");
  const std::string folder = scratch.path("empty");
  // An empty folder still gives the header, with its path ending in a separator though it was
  // asked for without one.
  EXPECT_EQ(fs_services::read_directory_json(folder, true)->text(),
            common::to_compact_json(
                Json::array({Json{{"folder", folder + test_support::path_separator}, {"kinds", Json::array()}}})));
  const auto missing = fs_services::read_directory_json(scratch.path("missing"), true);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, read_directory(scratch.path("missing"), true).error().text);
}

}  // namespace
