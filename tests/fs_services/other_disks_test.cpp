// Copies, moves and the bin on the disks of sticks and memory cards (exFAT, FAT32, NTFS), each a
// real image mounted for the test: names those disks hold as one, numbered names claimed by
// transfers at once, the times that arrive, and a full disk's bin. Times are held against
// what `cp --preserve=timestamps` leaves on the same mount.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <latch>
#include <set>
#include <thread>

#include "fs_services/item_commands.h"
#include "fs_services/plain_transfer.h"
#include "fs_services/transfer_engine.h"
#include "fs_services/transfer_fixtures.h"
#include "platform/process.h"
#include "support/disk_image.h"
#include "support/scratch_folder.h"
#include "support/shell_command.h"

namespace {

namespace fs = std::filesystem;
using fs_services::ConflictMode;
using test_support::DiskFormat;
using test_support::DiskKind;
using test_support::read_file;
using test_support::ScratchFolder;
using test_support::TrackedRun;
using test_support::tree_of;
using Tree = std::map<std::string, std::string>;

class OtherDisk : public test_support::OnDisk {
 protected:
  ScratchFolder home;
};

fs_services::TransferResult transfer(const fs_services::TransferRequest& request) {
  TrackedRun run;
  auto result = fs_services::run_transfer(request, run.tracker());
  EXPECT_TRUE(result) << result.error().text;
  return result.value_or(fs_services::TransferResult{});
}

// A folder holding "Report.txt" and "report.txt", copied or moved onto the disk: where the disk
// holds both names as one, the first placed stays, the second is left out saying why, and a
// move keeps the second's source.
TEST_P(OtherDisk, NamesTheDiskHoldsAsOneLeaveTheSecondOut) {
  const Tree contents{{"Report.txt", "upper"}, {"report.txt", "lower"}, {"other.txt", "other"}};
  for (const bool moving : {false, true}) {
    SCOPED_TRACE(moving ? "move" : "copy");
    const std::string destination = root() + (moving ? "/moved" : "/copied");
    fs::create_directory(destination);
    for (const auto& [name, content] : contents) home.write("docs/" + name, content);
    const auto result = transfer({{home.path("docs")}, destination, moving, ConflictMode::Overwrite});
    Tree expected{{"docs", "<dir>"}};
    std::vector<std::string> at_home;
    for (const auto& [name, content] : contents) expected["docs/" + name] = content;
    if (GetParam().holds_case_as_one) {
      ASSERT_EQ(result.left_out.size(), 1u);
      EXPECT_EQ(result.left_out[0].reason, "another item in this folder has the same name on this disk");
      const std::string left = fs::path(result.left_out[0].path).filename().string();
      ASSERT_TRUE(left == "Report.txt" || left == "report.txt") << left;
      EXPECT_EQ(result.left_out[0].path, home.path("docs/" + left));
      EXPECT_EQ(result.skipped, 1u);
      expected.erase("docs/" + left);
      at_home.push_back(left);
    } else {
      EXPECT_TRUE(result.left_out.empty());
    }
    EXPECT_EQ(tree_of(destination), expected);
    if (!moving) {
      for (const auto& [name, content] : contents) at_home.push_back(name);
    }
    Tree expected_home;
    for (const auto& name : at_home) expected_home["docs/" + name] = contents.at(name);
    if (!at_home.empty()) expected_home["docs"] = "<dir>";
    EXPECT_EQ(tree_of(home.root()), expected_home);
    fs::remove_all(home.path("docs"));
  }
}

// Six "keep both" transfers sent at once into a folder holding x.txt, copies and moves: each
// claims a numbered name of its own, and every file arrives.
TEST_P(OtherDisk, TransfersAtOnceEachClaimANameOfTheirOwn) {
  constexpr int transfers = 6;
  std::ofstream(root() + "/x.txt") << "there";
  std::multiset<std::string> expected{"there"};
  std::vector<std::string> sources;
  for (int i = 0; i < transfers; ++i) {
    const std::string content = "source " + std::to_string(i);
    sources.push_back(home.write("s" + std::to_string(i) + "/x.txt", content));
    expected.insert(content);
  }
  std::latch ready(transfers);
  std::vector<std::thread> running;
  for (int i = 0; i < transfers; ++i) {
    running.emplace_back([&, i] {
      ready.arrive_and_wait();
      transfer({{sources[i]}, root(), i % 2 == 1, ConflictMode::Rename});
    });
  }
  for (auto& thread : running) thread.join();
  std::multiset<std::string> arrived;
  for (const auto& entry : fs::directory_iterator(root())) {
    if (entry.is_regular_file()) arrived.insert(read_file(entry.path().string()));
  }
  EXPECT_EQ(arrived, expected);
  for (int i = 0; i < transfers; ++i) EXPECT_EQ(fs::exists(sources[i]), i % 2 == 0) << sources[i];
}

// A folder renamed on the disk takes a free name, whether or not the driver renames a folder
// onto an empty one, and never a taken one. (The folder is empty: FAT's FUSE driver loses what
// a renamed folder holds, as `mv` shows there too.)
TEST_P(OtherDisk, FolderRenameTakesOnlyAFreeName) {
  fs::create_directories(root() + "/a");
  fs::create_directories(root() + "/taken");
  const auto renamed = fs_services::rename_item(root() + "/a", "c");
  ASSERT_TRUE(renamed) << renamed.error().text;
  EXPECT_FALSE(fs_services::rename_item(root() + "/c", "taken"));
  EXPECT_EQ(tree_of(root()), (Tree{{"c", "<dir>"}, {"taken", "<dir>"}}));
}

// The modification times of every entry of `relatives` below `root`, as stored.
std::map<std::string, std::string> modification_times(const std::string& root,
                                                      const std::vector<std::string>& relatives) {
  std::map<std::string, std::string> times;
  for (const auto& relative : relatives) {
    struct stat info {};
    if (lstat((root + "/" + relative).c_str(), &info) != 0) {
      times[relative] = "missing";
      continue;
    }
    times[relative] = std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
  }
  return times;
}

// A file dated 1985 and folders dated 1999, copied and moved onto the disk, arrive with the
// times `cp --preserve=timestamps` gives them there: the disk's own step of the source's.
TEST_P(OtherDisk, TimesArriveAsCpKeepsThem) {
  const std::vector<std::string> entries{"dated", "dated/old.txt", "dated/inner", "dated/inner/x.txt"};
  constexpr time_t june_1985 = 487684801;  // an odd second, which FAT cannot hold
  constexpr time_t march_1999 = 920980000;
  for (const bool moving : {false, true}) {
    SCOPED_TRACE(moving ? "move" : "copy");
    home.write("dated/old.txt", "old");
    home.write("dated/inner/x.txt", "x");
    const timespec file_times[2] = {{june_1985, 250000000}, {june_1985, 750000000}};
    const timespec folder_times[2] = {{march_1999, 0}, {march_1999 + 7, 0}};
    for (const char* file : {"dated/old.txt", "dated/inner/x.txt"})
      ASSERT_EQ(utimensat(AT_FDCWD, home.path(file).c_str(), file_times, 0), 0);
    for (const char* folder : {"dated/inner", "dated"})
      ASSERT_EQ(utimensat(AT_FDCWD, home.path(folder).c_str(), folder_times, 0), 0);
    const std::string by_cp = root() + (moving ? "/cp-move" : "/cp-copy");
    const std::string by_us = root() + (moving ? "/moved" : "/copied");
    fs::create_directory(by_cp);
    fs::create_directory(by_us);
    test_support::run_in(home.root(), "cp -R --preserve=timestamps dated " + test_support::quoted(by_cp));
    transfer({{home.path("dated")}, by_us, moving, ConflictMode::Overwrite});
    const auto ours = modification_times(by_us, entries);
    EXPECT_EQ(ours, modification_times(by_cp, entries));
    struct stat old {};
    ASSERT_EQ(stat((by_us + "/dated/old.txt").c_str(), &old), 0);
    EXPECT_LE(std::abs(old.st_mtim.tv_sec - june_1985), 2);
    EXPECT_EQ(fs::exists(home.path("dated")), !moving);
    fs::remove_all(home.path("dated"));
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, OtherDisk, testing::ValuesIn(test_support::disk_kinds()),
                         [](const auto& info) { return std::string(info.param.label); });

// The entries of `contents` at the name `name` (a file, or a folder and what it holds), below "docs".
Tree entries_named(const Tree& contents, const std::string& name) {
  Tree entries;
  for (const auto& [path, content] : contents) {
    if (path == name) entries["docs/" + path] = content;
    if (path.rfind(name + "/", 0) == 0) {
      entries["docs/" + name] = "<dir>";
      entries["docs/" + path] = content;
    }
  }
  return entries;
}

class CaseBlindDisk : public OtherDisk {};

// The simple copy and move of a folder holding "Report.txt" and "report.txt", and the folders
// "Inner" and "inner", onto a disk that holds each pair as one name: the first of each placed
// stays as it came, the second is not placed, the command fails naming it, and a move keeps
// its source and the folder holding it.
TEST_P(CaseBlindDisk, SimpleCommandsPlaceOnlyTheFirstOfNamesHeldAsOne) {
  const Tree contents{{"Report.txt", "upper"},
                      {"report.txt", "lower"},
                      {"Inner/x.txt", "upper inner"},
                      {"inner/x.txt", "lower inner"},
                      {"other.txt", "other"}};
  const std::vector<std::pair<std::string, std::string>> pairs{{"Report.txt", "report.txt"}, {"Inner", "inner"}};
  for (const bool moving : {false, true}) {
    SCOPED_TRACE(moving ? "move" : "copy");
    const std::string destination = root() + (moving ? "/moved" : "/copied");
    fs::create_directory(destination);
    for (const auto& [name, content] : contents) home.write("docs/" + name, content);
    const Tree before = tree_of(home.root());
    const auto done = moving ? fs_services::move_items({home.path("docs")}, destination)
                             : fs_services::copy_items({home.path("docs")}, destination);
    ASSERT_FALSE(done);

    Tree expected = entries_named(contents, "other.txt");
    expected["docs"] = "<dir>";
    Tree expected_home = moving ? Tree{{"docs", "<dir>"}} : before;
    // Which of each pair came first is the source listing's order: the disk shows which.
    std::set<std::string> placed_names;
    for (const auto& entry : fs::directory_iterator(destination + "/docs"))
      placed_names.insert(entry.path().filename().string());
    std::vector<std::string> left_out;
    for (const auto& [upper, lower] : pairs) {
      const bool upper_placed = placed_names.count(upper) == 1;
      const std::string& placed = upper_placed ? upper : lower;
      const std::string& second = upper_placed ? lower : upper;
      expected.merge(entries_named(contents, placed));
      if (moving) expected_home.merge(entries_named(contents, second));
      left_out.push_back(home.path("docs/" + second));
    }
    EXPECT_EQ(tree_of(destination), expected);
    EXPECT_EQ(tree_of(home.root()), expected_home);
    const std::string verb = moving ? "move " : "copy ";
    const std::string reason = ": another item in this folder has the same name on this disk";
    const std::string text = done.error().text;
    EXPECT_TRUE(text == "Cannot " + verb + left_out[0] + ", " + left_out[1] + reason ||
                text == "Cannot " + verb + left_out[1] + ", " + left_out[0] + reason)
        << text;
    fs::remove_all(home.path("docs"));
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, CaseBlindDisk,
                         testing::ValuesIn(test_support::disk_kinds_where([](const DiskKind& kind) {
                           return kind.holds_case_as_one;
                         })),
                         [](const auto& info) { return std::string(info.param.label); });

// Fills the folder `folder`'s disk with one file until nothing more fits.
void fill_disk(const std::string& folder) {
  const int file = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(file, 0);
  const std::string chunk(64 * 1024, 'f');
  for (std::size_t size = chunk.size(); size > 0; size /= 2) {
    while (write(file, chunk.data(), size) == static_cast<ssize_t>(size)) {
    }
  }
  close(file);
}

class FullDisk : public OtherDisk {};

// A delete to the bin on a full disk whose bin exists fails, keeps the file, and leaves no
// entry in the bin: trash-list, another program of the shared bin, still reads it.
TEST_P(FullDisk, BinEntryThatDoesNotFitLeavesNothing) {
  const std::string earlier = root() + "/earlier.txt";
  const std::string doc = root() + "/doc.txt";
  std::ofstream(earlier) << "earlier";
  std::ofstream(doc) << "doc";
  ASSERT_TRUE(fs_services::delete_items({earlier}, true));
  const std::string bin = root() + "/.Trash-" + std::to_string(getuid());
  ASSERT_TRUE(fs::exists(bin + "/info/earlier.txt.trashinfo"));
  fill_disk(root());

  // Refused as the driver words it: "No space left on device" on exFAT, not so on FAT's.
  EXPECT_FALSE(fs_services::delete_items({doc}, true));
  EXPECT_EQ(read_file(doc), "doc");
  EXPECT_FALSE(test_support::exists_no_follow(bin + "/info/doc.txt.trashinfo"));
  EXPECT_FALSE(test_support::exists_no_follow(bin + "/files/doc.txt"));
  if (platform::process::find_on_path("trash-list").empty()) return;
  auto listed = platform::process::run_and_wait({"trash-list"});
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->output.find(bin + "/info/doc.txt.trashinfo"), std::string::npos) << listed->output;
  EXPECT_NE(listed->output.find(earlier), std::string::npos) << listed->output;
}

// NTFS keeps a small file's bytes in its table of files, where a full disk still has room.
INSTANTIATE_TEST_SUITE_P(Disks, FullDisk, testing::ValuesIn(test_support::disk_kinds_where([](const DiskKind& kind) {
                           return kind.format != DiskFormat::Ntfs;
                         })),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
