// The folders a copy or a move makes, as a transfer or through the simple commands, take their
// sources' modes as `cp -a` gives them (the read-only attribute on Windows); a private one is
// closed to others from its start, and a folder merged into keeps its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "fs_services/plain_transfer.h"
#include "fs_services/transfer_engine.h"
#include "fs_services/transfer_fixtures.h"
#include "support/scratch_folder.h"
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>

#include "support/scoped_umask.h"
#include "support/shell_command.h"
#endif

namespace {

namespace fs = std::filesystem;
using fs_services::ConflictMode;
using test_support::ScratchFolder;
using test_support::TrackedRun;

// Copies or moves `source` into `destination`, as a transfer or through the simple commands,
// calling `look` again and again as it goes.
void carry(
    const std::string& source, const std::string& destination, bool moving, bool simple,
    const std::function<void()>& look = [] {}) {
  if (simple) {
    const fs_services::StopAsked looking = [&] {
      look();
      return false;
    };
    const auto done = moving ? fs_services::move_items({source}, destination, looking)
                             : fs_services::copy_items({source}, destination, looking);
    ASSERT_TRUE(done) << done.error().text;
    return;
  }
  TrackedRun run;
  run.at_each_reading(look);
  const auto result =
      fs_services::run_transfer({{source}, destination, moving, ConflictMode::Overwrite}, run.tracker());
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_FALSE(result->cancelled);
}

#ifndef _WIN32
unsigned mode_of(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return static_cast<unsigned>(info.st_mode & 07777);
}

// The mode of every entry below `root`, by relative path.
std::map<std::string, unsigned> modes_below(const std::string& root) {
  std::map<std::string, unsigned> modes;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    modes[entry.path().lexically_relative(root).string()] = mode_of(entry.path().string());
  }
  return modes;
}

struct ModesCase {
  const char* label;
  bool moving;
  bool onto_another_disk;  // the destination in memory (/dev/shm), the sources on disk
  bool merging;            // a folder of the tree's name waits at the destination
  bool simple;             // through the simple commands rather than a transfer
};

class FolderModes : public testing::TestWithParam<ModesCase> {};

TEST_P(FolderModes, AreWhatCpGivesAndPrivateFromTheStart) {
  const auto& param = GetParam();
  const test_support::Umask usual(022);  // folders made as the system makes them are 0755
  ScratchFolder disk;
  ScratchFolder memory("/dev/shm");
  const ScratchFolder& destination_side = param.onto_another_disk ? memory : disk;
  disk.write("src/tree/private/secret.txt", "secret");
  disk.write("src/tree/shared/readme.txt", "readme");
  disk.make_folder("src/tree/drop");
  const std::map<std::string, unsigned> source_modes = {
      {"tree", 0750},        {"tree/private", 0700},           {"tree/private/secret.txt", 0600},
      {"tree/shared", 0555}, {"tree/shared/readme.txt", 0444}, {"tree/drop", 01733}};
  for (auto entry = source_modes.rbegin(); entry != source_modes.rend(); ++entry) {
    ASSERT_EQ(::chmod(disk.path("src/" + entry->first).c_str(), entry->second), 0) << entry->first;
  }
  disk.make_folder("cp");
  test_support::run_in(disk.root(), "cp -a src/tree cp/");
  auto expected = modes_below(disk.path("cp"));
  destination_side.make_folder("dst");
  if (param.merging) {
    ASSERT_EQ(::mkdir(destination_side.path("dst/tree").c_str(), 0711), 0);
    expected["tree"] = 0711;
  }

  // What a file of the private folder is read by while it is being copied.
  const std::string private_copy = destination_side.path("dst/tree/private");
  std::mutex seen_mutex;
  std::set<unsigned> seen;
  carry(disk.path("src/tree"), destination_side.path("dst"), param.moving, param.simple, [&] {
    std::lock_guard lock(seen_mutex);
    if (fs::exists(private_copy)) seen.insert(mode_of(private_copy));
  });
  EXPECT_EQ(modes_below(destination_side.path("dst")), expected);
  EXPECT_EQ(seen, std::set<unsigned>{0700});
  if (param.moving) {
    EXPECT_FALSE(fs::exists(disk.path("src/tree")));
  }
}

INSTANTIATE_TEST_SUITE_P(CopiesAndMoves, FolderModes,
                         testing::Values(ModesCase{"copy_within_one_disk", false, false, false, false},
                                         ModesCase{"copy_onto_another_disk", false, true, false, false},
                                         ModesCase{"move_onto_another_disk", true, true, false, false},
                                         ModesCase{"copy_merging", false, false, true, false},
                                         ModesCase{"move_merging_within_one_disk", true, false, true, false},
                                         ModesCase{"simple_copy_within_one_disk", false, false, false, true},
                                         ModesCase{"simple_copy_merging", false, false, true, true},
                                         ModesCase{"simple_move_onto_another_disk", true, true, false, true}),
                         [](const auto& info) { return std::string(info.param.label); });
#else
bool read_only(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(test_support::fs_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void make_read_only(const std::string& path) {
  const std::wstring wide = test_support::fs_path(path).wstring();
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), GetFileAttributesW(wide.c_str()) | FILE_ATTRIBUTE_READONLY)) << path;
}

TEST(FolderModes, KeepTheReadOnlyAttribute) {
  {
    ScratchFolder probe;
    make_read_only(probe.root());
    if (!read_only(probe.root())) GTEST_SKIP() << "this system keeps no read-only mark on a folder (Wine drops it)";
  }
  for (const bool moving : {false, true}) {
    SCOPED_TRACE(moving ? "move" : "copy");
    ScratchFolder scratch;
    scratch.write("src/tree/kept/readme.txt", "readme");
    scratch.make_folder("src/tree/plain");
    scratch.make_folder("src/tree/open");
    make_read_only(scratch.path("src/tree/kept"));
    // Merged into: it keeps its own.
    scratch.make_folder("dst/tree/open");
    make_read_only(scratch.path("dst/tree/open"));
    carry(scratch.path("src/tree"), scratch.path("dst"), moving, false);
    EXPECT_TRUE(read_only(scratch.path("dst/tree/kept")));
    EXPECT_EQ(test_support::read_file(scratch.path("dst/tree/kept/readme.txt")), "readme");
    EXPECT_FALSE(read_only(scratch.path("dst/tree/plain")));
    EXPECT_TRUE(read_only(scratch.path("dst/tree/open")));
  }
}
#endif

}  // namespace
