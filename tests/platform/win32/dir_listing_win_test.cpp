// The folder listing through the handle's directory records: attributes, sizes and ids as the
// per-path query gives them, links as links that open_child will not enter, listings longer
// than one buffer, and removal that leaves a link's target alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>

#include "links.h"
#include "platform/dir_listing.h"
#include "platform/win32/wide_text.h"
#include "win32_scratch.h"

namespace {

using platform::Directory;
using platform::FileKind;
using platform::win32::to_wide;

// Keyed by name, as a listing comes in no promised order. A name given twice would collapse into
// one entry, so tests that count entries do so on the vector and not on this map.
std::map<std::string, std::optional<FileKind>> kinds_of(const std::vector<platform::DirEntryName>& names) {
  std::map<std::string, std::optional<FileKind>> kinds;
  for (const auto& entry : names) kinds[entry.name] = entry.kind;
  return kinds;
}

TEST(DirListingWin, EntriesCarryTheirAttributesSizesAndIds) {
  const win32_test::Scratch scratch;
  scratch.write("plain.txt", "12345");
  scratch.write("hidden.txt", "");
  scratch.write("system.txt", "xy");
  scratch.write("é中😀.txt", "abc");
  ASSERT_TRUE(CreateDirectoryW(to_wide(scratch.path("sub")).c_str(), nullptr));
  ASSERT_TRUE(SetFileAttributesW(to_wide(scratch.path("hidden.txt")).c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesW(to_wide(scratch.path("system.txt")).c_str(),
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));

  auto folder = Directory::open(scratch.path());
  ASSERT_TRUE(folder) << folder.error().text;
  const auto names = folder->read_names();
  const auto kinds = kinds_of(names);
  // Four files and "sub": hidden and system entries are listed like the others.
  ASSERT_EQ(names.size(), 5u);  // no "." or ".."
  EXPECT_EQ(kinds.at("sub"), FileKind::Directory);
  // The name mixes characters of two, three and four UTF-8 bytes, the last a surrogate pair in
  // UTF-16, so a faulty conversion either way would lose the key.
  EXPECT_EQ(kinds.at("é中😀.txt"), FileKind::File);

  struct Case {
    const char* name;
    std::uint64_t size;
    bool hidden;
    bool readonly;
  };
  const Case cases[] = {
      {"plain.txt", 5, false, false},
      {"hidden.txt", 0, true, false},
      {"system.txt", 2, true, true},
      {"é中😀.txt", 3, false, false},
  };
  for (const auto& c : cases) {
    // Sizes and marks are known beforehand and come from the table. Ids and times are not, so the
    // listing's are held against those of the query by path.
    const auto listed = folder->info_of(c.name);
    const auto queried = platform::query_file_info(scratch.path(c.name), platform::Links::DontFollow);
    ASSERT_TRUE(listed && queried) << c.name;
    EXPECT_EQ(listed->size, c.size) << c.name;
    EXPECT_EQ(listed->hidden, c.hidden) << c.name;
    EXPECT_EQ(listed->readonly, c.readonly) << c.name;
    EXPECT_EQ(listed->id, queried->id) << c.name;
    EXPECT_EQ(listed->modified, queried->modified) << c.name;
  }
  // DeleteFileW refuses a read-only file, so the mark is taken off before the test ends.
  SetFileAttributesW(to_wide(scratch.path("system.txt")).c_str(), FILE_ATTRIBUTE_NORMAL);

  const auto self = folder->self_info();
  const auto queried_self = platform::query_file_info(scratch.path(), platform::Links::Follow);
  ASSERT_TRUE(self && queried_self);
  EXPECT_EQ(self->kind, FileKind::Directory);
  EXPECT_EQ(self->id, queried_self->id);
  auto sub = folder->open_child("sub");
  ASSERT_TRUE(sub) << sub.error().text;
  // The opened child must be the very folder that the parent listed under that name, which equal
  // ids show.
  EXPECT_EQ(sub->self_info()->id, folder->info_of("sub")->id);
}

// Times after 2262, beyond a 64-bit count of nanoseconds, as the file keeps them: through the
// listing's records and the per-path query alike.
TEST(DirListingWin, TimesAfter2262AreKept) {
  const win32_test::Scratch scratch;
  // 2300-01-01, and the last second ext4 (under Wine's prefix) keeps
  for (const std::int64_t seconds : {std::int64_t{10413792000}, std::int64_t{15032385535}}) {
    // Written before the time is set, since a write would move the last-write time itself. The
    // second turn uses the same file again.
    const std::string file = scratch.write("far.txt", "");
    // FILETIME counts steps of 100 ns from 1601, and 11644473600 is the seconds from there to
    // 1970. For 2300 that gives 22058265600 s, or 220582656000000000 ticks, which fit in 64 bits,
    // whereas the same date in nanoseconds since 1970 would pass the signed limit.
    const auto ticks = static_cast<std::uint64_t>(seconds + 11644473600) * 10'000'000;
    // The low half comes first in the structure; the cast to DWORD cuts off the upper 32 bits.
    const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    // The right to write attributes is all that SetFileTime needs.
    const HANDLE handle = CreateFileW(to_wide(file).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(handle, nullptr, nullptr, &written));
    CloseHandle(handle);
    auto folder = Directory::open(scratch.path());
    ASSERT_TRUE(folder);
    (void)folder->read_names();
    const auto listed = folder->info_of("far.txt");
    const auto queried = platform::query_file_info(file, platform::Links::DontFollow);
    ASSERT_TRUE(listed && queried);
    for (const auto& info : {*listed, *queried}) EXPECT_EQ(info.modified.seconds.time_since_epoch().count(), seconds);
  }
}

TEST(DirListingWin, ListingLongerThanOneBufferIsWholeAndRereadFromTheStart) {
  const win32_test::Scratch scratch;
  constexpr int count = 1500;  // several fills of the 64 KB buffer
  // The 1500 names come to 43890 UTF-16 units, or 87780 bytes, so they alone overflow one 64 KB
  // buffer before the other fields of the records are counted.
  for (int i = 0; i < count; ++i) scratch.write("entry-with-a-longish-name-" + std::to_string(i), "");
  auto folder = Directory::open(scratch.path());
  ASSERT_TRUE(folder) << folder.error().text;
  auto names = folder->read_names();
  // An entry lost or given twice where one buffer ends and the next begins would change the count.
  ASSERT_EQ(names.size(), static_cast<std::size_t>(count));
  const auto infos = folder->info_of_all(names);
  EXPECT_TRUE(
      std::all_of(infos.begin(), infos.end(), [](const auto& info) { return info && info->kind == FileKind::File; }));

  // Added after the first full read. The second read on the same handle must start over and give
  // 1501 names; one that carried on from the end would miss the earlier 1500.
  scratch.write("late", "123");
  names = folder->read_names();
  EXPECT_EQ(names.size(), static_cast<std::size_t>(count + 1));
  EXPECT_EQ(folder->info_of("late")->size, 3u);
}

TEST(DirListingWin, EntriesNotInTheListingAreQueriedOrFail) {
  const win32_test::Scratch scratch;
  auto folder = Directory::open(scratch.path());
  ASSERT_TRUE(folder);
  // Written without any read_names on this handle, so info_of has no listed record to answer from
  // and must ask for the file by name.
  scratch.write("unlisted.txt", "1234");
  const auto unlisted = folder->info_of("unlisted.txt");
  ASSERT_TRUE(unlisted) << unlisted.error().text;
  EXPECT_EQ(unlisted->size, 4u);
  const auto missing = folder->info_of("missing.txt");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().text.ends_with("(os error 2)")) << missing.error().text;
  // None of these names a direct child: they lead to the parent, to the folder itself, to
  // something deeper or to a stream of a file. Both calls must fail for each.
  for (const char* name : {"..", ".", "", "a\\b", "a/b", "file.txt:stream"}) {
    EXPECT_FALSE(folder->open_child(name)) << name;
    EXPECT_FALSE(folder->info_of(name)) << name;
  }
  // Only a folder can be opened as a Directory, so an existing plain file fails just as a missing
  // path does.
  EXPECT_FALSE(Directory::open(scratch.path("unlisted.txt")));
  EXPECT_FALSE(Directory::open(scratch.path("missing")));
}

TEST(DirListingWin, FolderLinkIsListedAsALinkAndNotEntered) {
  const win32_test::Scratch scratch;
  ASSERT_TRUE(CreateDirectoryW(to_wide(scratch.path("target")).c_str(), nullptr));
  scratch.write("target\\inside.txt", "x");
  win32_test::Links links;
  if (!links.make(scratch.path("link"), "target", true)) GTEST_SKIP() << "no symbolic links here";

  auto folder = Directory::open(scratch.path());
  ASSERT_TRUE(folder);
  const auto kinds = kinds_of(folder->read_names());
  EXPECT_EQ(kinds.at("link"), FileKind::Symlink);
  EXPECT_EQ(folder->info_of("link")->kind, FileKind::Symlink);
  // The link is refused although its target lies in the same folder and opens under its own name
  // on the next line.
  EXPECT_FALSE(folder->open_child("link"));
  EXPECT_TRUE(folder->open_child("target"));
  // Opened by its path the link is followed.
  auto through = Directory::open(scratch.path("link"));
  ASSERT_TRUE(through) << through.error().text;
  EXPECT_EQ(kinds_of(through->read_names()).count("inside.txt"), 1u);

  // Removing the link leaves the folder it points at as it was (Wine cannot remove a link to
  // a folder at all, Windows removes it as an empty folder).
  (void)folder->remove("link", false);
  // Had the removal gone through the link, this file in the target would be gone.
  EXPECT_EQ(scratch.read("target\\inside.txt"), "x");
}

TEST(DirListingWin, RemovesFilesAndEmptyFoldersOnly) {
  const win32_test::Scratch scratch;
  scratch.write("file.txt", "x");
  ASSERT_TRUE(CreateDirectoryW(to_wide(scratch.path("empty")).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(to_wide(scratch.path("full")).c_str(), nullptr));
  scratch.write("full\\kept.txt", "x");
  auto folder = Directory::open(scratch.path());
  ASSERT_TRUE(folder);
  // The second argument goes with the kind of entry: false for a file, true for a folder.
  EXPECT_TRUE(folder->remove("file.txt", false));
  EXPECT_TRUE(folder->remove("empty", true));
  // Removal does not descend: a folder that still holds something is refused, so a caller has to
  // empty it first.
  const auto refused = folder->remove("full", true);
  EXPECT_FALSE(refused);
  EXPECT_FALSE(folder->remove("missing.txt", false));
  // Comparing the whole map shows both that the removed entries are gone from a new read of the
  // same handle and that the refused folder is still there.
  const std::map<std::string, std::optional<FileKind>> left{{"full", FileKind::Directory}};
  EXPECT_EQ(kinds_of(folder->read_names()), left);
  // A removal that emptied the folder before failing would leave "full" in the listing, so its
  // content is checked as well.
  EXPECT_EQ(scratch.read("full\\kept.txt"), "x");
}

}  // namespace
