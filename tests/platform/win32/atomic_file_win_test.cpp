// A store file is replaced in one step: readers holding it open keep the old bytes, and a
// failed replacement leaves the old file and no temporary file behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "win32_scratch.h"

namespace {

using platform::win32::to_wide;

std::size_t entries_in(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(AtomicFileWin, ReplacesTheContentAndLeavesNoTemporary) {
  const win32_test::Scratch scratch;
  const std::string path = scratch.write("store.json", "old");
  ASSERT_TRUE(platform::write_file_atomically(path, "new content"));
  EXPECT_EQ(scratch.read("store.json"), "new content");
  ASSERT_TRUE(platform::write_file_atomically(scratch.path("fresh.json"), "first"));
  EXPECT_EQ(scratch.read("fresh.json"), "first");
  EXPECT_EQ(entries_in(scratch.fs_path("")), 2u);
}

// Windows cannot replace a file that another program holds open without sharing deletion.
TEST(AtomicFileWin, FileHeldOpenByAnotherProgramIsLeftAsItWas) {
  const win32_test::Scratch scratch;
  const std::string path = scratch.write("store.json", "old");
  platform::win32::UniqueHandle holder(
      CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder.valid());
  EXPECT_FALSE(platform::write_file_atomically(path, "new content"));
  holder.reset();
  EXPECT_EQ(scratch.read("store.json"), "old");
  EXPECT_EQ(entries_in(scratch.fs_path("")), 1u);
}

TEST(AtomicFileWin, FailedReplacementLeavesTheFileAndNoTemporary) {
  const win32_test::Scratch scratch;
  const std::string path = scratch.write("store.json", "old");
  // A folder in the way cannot be replaced by a file.
  std::filesystem::create_directory(scratch.fs_path("taken"));
  const auto over_folder = platform::write_file_atomically(scratch.path("taken"), "new");
  EXPECT_FALSE(over_folder);
  const auto missing_folder = platform::write_file_atomically(scratch.path("absent\\store.json"), "new");
  ASSERT_FALSE(missing_folder);
  EXPECT_TRUE(missing_folder.error().text.find("(os error 3)") != std::string::npos) << missing_folder.error().text;
  EXPECT_EQ(scratch.read("store.json"), "old");
  EXPECT_EQ(entries_in(scratch.fs_path("")), 2u);
}

}  // namespace
