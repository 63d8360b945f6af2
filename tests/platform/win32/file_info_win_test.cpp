// Item metadata from the handle's record: the hidden and read-only attributes, links as links
// (reparse points), identity across hard links, and paths beyond MAX_PATH.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/file_identity.h"
#include "platform/file_info.h"
#include "platform/win32/wide_text.h"
#include "win32_scratch.h"

namespace {

using platform::FileKind;
using platform::Links;
using platform::win32::to_wide;

// Compares what the file_info and file_identity calls report with entries whose state is known.
// The Follow or DontFollow argument decides whether a link is described as itself or as what it
// leads to. Most entries are made in a scratch folder, but the link case uses one the host
// provides and is skipped where there is none.
TEST(FileInfoWin, AttributesGiveHiddenAndReadOnly) {
  const win32_test::Scratch scratch;
  struct Case {
    const char* name;
    DWORD attributes;
    bool hidden;
    bool readonly;
  };
  // The last case sets both marks together, so each must be read as its own bit and not by
  // comparing the whole attribute value.
  const Case cases[] = {
      {"plain.txt", FILE_ATTRIBUTE_NORMAL, false, false},
      {"hidden.txt", FILE_ATTRIBUTE_HIDDEN, true, false},
      {"locked.txt", FILE_ATTRIBUTE_READONLY, false, true},
      {"system.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY, true, true},
  };
  for (const auto& c : cases) {
    const std::string path = scratch.write(c.name, "12345");
    ASSERT_TRUE(SetFileAttributesW(to_wide(path).c_str(), c.attributes));
    const auto info = platform::query_file_info(path, Links::DontFollow);
    ASSERT_TRUE(info) << info.error().text;
    EXPECT_EQ(info->kind, FileKind::File) << c.name;
    EXPECT_EQ(info->size, 5u) << c.name;
    EXPECT_EQ(info->hidden, c.hidden) << c.name;
    EXPECT_EQ(info->readonly, c.readonly) << c.name;
    SetFileAttributesW(to_wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST(FileInfoWin, MissingItemFailsWithTheSystemsText) {
  const win32_test::Scratch scratch;
  const auto info = platform::query_file_info(scratch.path("absent.txt"), Links::Follow);
  ASSERT_FALSE(info);
  // The wording before the code depends on the system's language, so only the ending is compared.
  EXPECT_TRUE(info.error().text.ends_with("(os error 2)")) << info.error().text;
  EXPECT_FALSE(platform::path_exists(scratch.path("absent.txt")));
}

TEST(FileInfoWin, FolderLinkIsALinkUnlessFollowed) {
  // Debian's /bin is a link to usr/bin; Wine shows it on Z: as a folder reparse point.
  const std::string link = "Z:\\bin";
  const DWORD attributes = GetFileAttributesW(to_wide(link).c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so it is ruled out first; the bit test alone would
  // take a missing path for a link.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    GTEST_SKIP() << "no folder link at " << link;
  }
  const auto own = platform::query_file_info(link, Links::DontFollow);
  const auto followed = platform::query_file_info(link, Links::Follow);
  ASSERT_TRUE(own && followed);
  EXPECT_EQ(own->kind, FileKind::Symlink);
  EXPECT_EQ(followed->kind, FileKind::Directory);
  EXPECT_EQ(platform::file_identity::inspect(link).kind, platform::file_identity::Kind::Link);
  EXPECT_TRUE(platform::is_folder(link));
}

TEST(FileInfoWin, HardLinksAreOneEntryAndCopiesAreNot) {
  const win32_test::Scratch scratch;
  const std::string original = scratch.write("a.txt", "x");
  // Same bytes and size as the original, so only the file's identity can tell the two apart.
  const std::string copy = scratch.write("b.txt", "x");
  const std::string hard = scratch.path("hard.txt");
  ASSERT_TRUE(CreateHardLinkW(to_wide(hard).c_str(), to_wide(original).c_str(), nullptr));
  EXPECT_TRUE(platform::file_identity::same_entry(original, hard));
  EXPECT_FALSE(platform::file_identity::same_entry(original, copy));
  EXPECT_EQ(platform::file_identity::inspect(scratch.path()).kind, platform::file_identity::Kind::Folder);
}

TEST(FileInfoWin, PathsBeyondMaxPathWork) {
  const win32_test::Scratch scratch;
  std::string deep = scratch.path();
  // size() counts UTF-8 bytes, but MAX_PATH (260) counts UTF-16 units. Each level adds 30 bytes
  // and only 27 units, so the spare 40 makes up for the 30 lost over ten levels.
  while (deep.size() < MAX_PATH + 40) {
    deep += "\\folder-with-a-long-name-é中";
    // The prefix lifts the length limit for this setup call only. The queries below get the path
    // without it and must cope with the length themselves.
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + to_wide(deep)).c_str(), nullptr)) << GetLastError();
  }
  const auto info = platform::query_file_info(deep, Links::Follow);
  ASSERT_TRUE(info) << info.error().text;
  EXPECT_EQ(info->kind, FileKind::Directory);
  // Windows does not resolve ".." behind the long-path prefix, so this detour back to the same
  // folder works only if the dots are resolved beforehand.
  EXPECT_TRUE(platform::path_exists(deep + "\\..\\" + "folder-with-a-long-name-é中"));
}

}  // namespace
