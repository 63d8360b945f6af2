// A copy in the Windows build keeps each file's and folder's modification time, to the 100 ns
// step of the file system.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fs_services/transfer_engine.h"
#include "fs_services/transfer_fixtures.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_scratch.h"

namespace {

using platform::win32::to_wide;

// Gives a small source tree known modification times, copies it with the transfer engine and
// compares the times of the copies as raw 64-bit tick counts, so no rounding can hide a
// difference. Setting and reading a time both go through open_entry, whose
// FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder as well as a file. Times are
// kept in maps keyed by relative path, so one comparison covers the tree.
HANDLE open_entry(const std::string& path, DWORD access) {
  return CreateFileW(to_wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The high half is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
// undefined.
std::uint64_t ticks_of(const FILETIME& time) {
  return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// The entry's modification time, in 100 ns ticks since 1601.
std::uint64_t modified_of(const std::string& path) {
  const HANDLE entry = open_entry(path, FILE_READ_ATTRIBUTES);
  FILETIME modified{};
  EXPECT_TRUE(GetFileTime(entry, nullptr, nullptr, &modified)) << path;
  CloseHandle(entry);
  return ticks_of(modified);
}

void set_modified(const std::string& path, std::uint64_t ticks) {
  const HANDLE entry = open_entry(path, FILE_WRITE_ATTRIBUTES);
  // FILETIME takes the low half first; the cast to DWORD drops the upper 32 bits.
  const FILETIME modified{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  EXPECT_TRUE(SetFileTime(entry, nullptr, nullptr, &modified)) << path;
  CloseHandle(entry);
}

TEST(TransferTimesWin, ACopyKeepsTheModificationTimeOfFilesAndFolders) {
  const win32_test::Scratch scratch;
  std::filesystem::create_directories(scratch.fs_path("src/tree/sub"));
  std::filesystem::create_directories(scratch.fs_path("dst"));
  scratch.write("src/tree/sub/a.txt", "a");
  // 1.5 MiB, so that a file of some size is copied beside the one of a single byte.
  scratch.write("src/tree/b.txt", std::string(3 * 1024 * 1024 / 2, 'b'));
  // February 2020, each entry a different number of ticks after it.
  constexpr std::uint64_t february_2020 = 132250752000000000;
  const std::vector<std::string> entries = {"tree", "tree\\sub", "tree\\sub\\a.txt", "tree\\b.txt"};
  std::map<std::string, std::uint64_t> expected;
  // Runs only after all files are written, because creating an entry in a folder changes that
  // folder's own time.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The step is 60 seconds and one tick: entry 3 lies 180 seconds and 3 ticks after the base,
    // which a copy that rounds to microseconds would lose.
    expected[entries[i]] = february_2020 + i * 600000001;
    set_modified(scratch.path("src\\" + entries[i]), expected[entries[i]]);
  }

  test_support::TrackedRun run;
  const auto result = fs_services::run_transfer(
      {{scratch.path("src\\tree")}, scratch.path("dst"), false, fs_services::ConflictMode::Overwrite}, run.tracker());
  ASSERT_TRUE(result) << result.error().text;
  std::map<std::string, std::uint64_t> found;
  for (const auto& entry : entries) found[entry] = modified_of(scratch.path("dst\\" + entry));
  EXPECT_EQ(found, expected);
}

}  // namespace
