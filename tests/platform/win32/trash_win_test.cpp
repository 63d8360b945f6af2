// The Recycle Bin through the shell: SHFileOperationW sends (never deletes for good), the
// bin's shell folder lists with the original place and time, and restore puts items back
// without replacing anything.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/trash.h"
#include "win32_scratch.h"

namespace {

// Looks in the first bin only. A listing that fails and an item that is not there both give
// nullopt. The random scratch folder in the path keeps items of earlier runs from matching.
std::optional<platform::trash::Item> find_item(const std::string& original_path) {
  const auto items = platform::trash::items_in(platform::trash::bins().front());
  if (!items) return std::nullopt;
  for (const auto& item : *items) {
    if (_stricmp(item.original_path.c_str(), original_path.c_str()) == 0) return item;
  }
  return std::nullopt;
}

TEST(TrashWin, SentFileIsListedAndRestored) {
  const win32_test::Scratch scratch;
  const std::string path = scratch.write("report é.txt", "keep me");
  const auto before = std::chrono::system_clock::now();
  ASSERT_TRUE(platform::trash::send(path));
  EXPECT_FALSE(std::filesystem::exists(scratch.fs_path("report é.txt")));

  const auto item = find_item(path);
  ASSERT_TRUE(item) << "not listed: " << path;
  EXPECT_EQ(item->name, "report é.txt");
  const auto deleted = std::chrono::system_clock::time_point(std::chrono::seconds(item->deleted_at));
  // The bound of 25 hours lets a time shifted by any time zone's offset pass, but still catches a
  // missing one: 0 would mean 1970, decades away.
  EXPECT_LT(std::chrono::abs(deleted - before), std::chrono::hours(25)) << item->deleted_at;

  ASSERT_TRUE(platform::trash::restore({*item}));
  EXPECT_EQ(scratch.read("report é.txt"), "keep me");
  // A restored item must also leave the bin's list, not just reappear on disk.
  EXPECT_FALSE(find_item(path));
}

TEST(TrashWin, RestoreNeverReplacesAndMovesNothingWhenOnePlaceIsTaken) {
  const win32_test::Scratch scratch;
  const std::string first = scratch.write("first.txt", "1");
  const std::string second = scratch.write("second.txt", "2");
  ASSERT_TRUE(platform::trash::send(first));
  ASSERT_TRUE(platform::trash::send(second));
  // Both items are looked up while their places are free; the same two are used for the refused
  // and the later restore.
  const auto first_item = find_item(first);
  const auto second_item = find_item(second);
  ASSERT_TRUE(first_item && second_item);
  // Takes the place of the second item only. The first comes earlier in the list, so a restore
  // that checked each place just before its move would already have put first.txt back.
  scratch.write("second.txt", "new");

  EXPECT_FALSE(platform::trash::restore({*first_item, *second_item}));
  EXPECT_FALSE(std::filesystem::exists(scratch.fs_path("first.txt")));
  EXPECT_EQ(scratch.read("second.txt"), "new");
  // Still in the bin: the refused call must neither move the first item nor lose it.
  EXPECT_TRUE(find_item(first));
  std::filesystem::remove(scratch.fs_path("second.txt"));
  // With the place free again, the same items restore, which shows that the refusal left both
  // intact. It also takes them out of the bin, where removing the scratch folder would not reach
  // them.
  EXPECT_TRUE(platform::trash::restore({*first_item, *second_item}));
}

TEST(TrashWin, SentFolderComesBackWhole) {
  const win32_test::Scratch scratch;
  std::filesystem::create_directories(scratch.fs_path("folder\\inner"));
  scratch.write("folder\\inner\\a.txt", "a");
  ASSERT_TRUE(platform::trash::send(scratch.path("folder")));
  // The folder is found and restored as one item; its inner file is never named, so it must travel
  // along with it.
  const auto item = find_item(scratch.path("folder"));
  ASSERT_TRUE(item);
  ASSERT_TRUE(platform::trash::restore({*item}));
  EXPECT_EQ(scratch.read("folder\\inner\\a.txt"), "a");
}

TEST(TrashWin, MissingItemFailsAndSendsNothing) {
  const win32_test::Scratch scratch;
  const auto sent = platform::trash::send(scratch.path("absent.txt"));
  ASSERT_FALSE(sent);
  // Code 2 is the system's "file not found", so the failure names the real cause.
  EXPECT_TRUE(sent.error().text.ends_with("(os error 2)")) << sent.error().text;
}

}  // namespace
