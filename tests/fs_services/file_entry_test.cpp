// The entry record: listing order, lower-casing, extensions and local time texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "fs_services/entry_list_json.h"
#include "fs_services/file_entry.h"
#include "fs_services/text_case.h"
#include "scoped_env.h"

namespace {

using fs_services::FileEntry;

FileEntry named(std::string name, bool is_dir = false) {
  FileEntry entry;
  entry.name = std::move(name);
  entry.is_dir = is_dir;
  return entry;
}

std::vector<std::string> names_of(const std::vector<FileEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name + (entry.is_dir ? "/" : ""));
  return names;
}

struct SortCase {
  const char* label;
  std::vector<FileEntry> listed;
  std::vector<std::string> expected;  // folders marked with a trailing "/"
};

TEST(EntryOrder, FoldersFirstThenLowerCasedBytes) {
  const SortCase cases[] = {
      {"case does not count", {named("B.txt"), named("a.txt")}, {"a.txt", "B.txt"}},
      {"folders first", {named("alpha.txt"), named("zeta", true)}, {"zeta/", "alpha.txt"}},
      {"prefix goes first", {named("doc1"), named("Doc")}, {"Doc", "doc1"}},
      {"numbers as text", {named("file2.txt"), named("file10.txt")}, {"file10.txt", "file2.txt"}},
      {"underscore before letters", {named("a"), named("_x")}, {"_x", "a"}},
      {"Latin before Cyrillic", {named("Б"), named("z")}, {"z", "Б"}},
      {"yo after ya", {named("ё"), named("Я")}, {"Я", "ё"}},
      {"non-ASCII capitals lower-cased", {named("Émile"), named("éa")}, {"éa", "Émile"}},
      {"equal keys keep listing order",
       {named("Readme"), named("README"), named("readme")},
       {"Readme", "README", "readme"}},
      {"equal keys keep listing order, reversed", {named("readme"), named("Readme")}, {"readme", "Readme"}},
#ifdef _WIN32
      {"every sigma is the middle form", {named("ΟΔΟΣ"), named("οδοσ")}, {"ΟΔΟΣ", "οδοσ"}},
#else
      {"final sigma equals its small form", {named("ΟΔΟΣ"), named("οδος")}, {"ΟΔΟΣ", "οδος"}},
#endif
      {"dotted capital I after plain i", {named("İ"), named("i")}, {"i", "İ"}},
  };
  for (const auto& c : cases) {
    auto entries = c.listed;
    std::stable_sort(entries.begin(), entries.end(), fs_services::compare_entries);
    EXPECT_EQ(names_of(entries), c.expected) << c.label;
  }
}

TEST(LowerCase, CapitalsWithOneSmallForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"ABC xyz", "abc xyz"}, {"ÀÉÎÕÜ", "àéîõü"},   {"ПРИВЕТ Ёж", "привет ёж"},
      {"ΣΑ", "σα"},           {"Straße", "straße"}, {"", ""},
  };
  for (const auto& [text, lowered] : cases) EXPECT_EQ(fs_services::lower_case(text), lowered) << text;
  // Bytes that are not UTF-8 stay, between lower-cased runs.
  EXPECT_EQ(fs_services::lower_case("A\xFF\xC3\x89\xC3"
                                    "B\xED\xA0\x80"),
            "a\xFF\xC3\xA9\xC3"
            "b\xED\xA0\x80");
}

// Where the systems' tables differ (platform/text_case.h).
TEST(LowerCase, CapitalsWithoutOneSmallForm) {
#ifdef _WIN32
  // One UTF-16 unit for one: U+0130 stays one code point, every sigma is the middle form.
  EXPECT_EQ(fs_services::lower_case("İ").size(), 2u) << fs_services::lower_case("İ");
  EXPECT_EQ(fs_services::lower_case("ΟΔΟΣ ΟΔΟΣ"), "οδοσ οδοσ");
  EXPECT_EQ(fs_services::lower_case("ΣΑΣ"), "σασ");
#else
  // The full mapping: U+0130 is "i" and a combining dot, a word's last sigma is "ς".
  EXPECT_EQ(fs_services::lower_case("İ"), "i\xCC\x87");
  EXPECT_EQ(fs_services::lower_case("ΟΔΟΣ ΟΔΟΣ"), "οδος οδος");
  EXPECT_EQ(fs_services::lower_case("ΣΑΣ"), "σας");
#endif
}

TEST(Extension, TextAfterTheLastDot) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"archive.tar.gz", "gz"}, {".gitignore", std::nullopt}, {"name.", ""},
      {"README", std::nullopt}, {"notes.old", "old"},         {"..hidden", "hidden"},
  };
  for (const auto& [name, extension] : cases) {
    const auto found = fs_services::extension_of(name);
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, extension) << name;
  }
}

platform::FileTime utc(std::int64_t seconds, std::uint32_t millis = 0) {
  return {std::chrono::sys_seconds(std::chrono::seconds(seconds)), millis * 1'000'000};
}

platform::FileInfo info_of(platform::FileKind kind) {
  platform::FileInfo info;
  info.kind = kind;
  info.size = 42;
  info.modified = utc(1709626062);  // 2024-03-05 08:07:42 UTC
  return info;
}

TEST(BuildFileEntry, FieldsFromOwnMetadata) {
  test_support::ScopedEnv tz("TZ", "UTC0");
  tzset();
  auto entry = fs_services::build_file_entry("/x/PHOTO.JPG", "PHOTO.JPG", info_of(platform::FileKind::File));
  EXPECT_EQ(entry.path, "/x/PHOTO.JPG");
  EXPECT_EQ(entry.extension, "jpg");
  EXPECT_EQ(entry.mime_type, "image/jpeg");
  EXPECT_EQ(entry.size, 42u);
  EXPECT_EQ(entry.modified, "05.03.2024 08:07");
  EXPECT_EQ(entry.modified_sort, "2024-03-05 08:07:42");
  EXPECT_EQ(entry.created, "");  // the file system gave no creation time
  EXPECT_FALSE(entry.is_dir);

  entry = fs_services::build_file_entry("/x/.gitignore", ".gitignore", info_of(platform::FileKind::File));
  EXPECT_EQ(entry.extension, "");
  EXPECT_EQ(entry.mime_type, "application/octet-stream");

  entry = fs_services::build_file_entry("/x/notes.old", "notes.old", info_of(platform::FileKind::Directory));
  EXPECT_TRUE(entry.is_dir);
  EXPECT_EQ(entry.extension, "old");

  entry = fs_services::build_file_entry("/x/link", "link", info_of(platform::FileKind::Symlink));
  EXPECT_FALSE(entry.is_dir);
  EXPECT_TRUE(entry.is_symlink);

  entry = fs_services::build_file_entry("/x/bad\xFF.txt", "bad\xFF.txt", info_of(platform::FileKind::File));
  EXPECT_EQ(entry.name, "bad\xFF.txt");  // as the file system names it
  EXPECT_EQ(entry.path, "/x/bad\xFF.txt");
  entry = fs_services::build_file_entry("/x/a.T\xFFT", "a.T\xFFT", info_of(platform::FileKind::File));
  EXPECT_EQ(entry.extension, "t\xEF\xBF\xBDt");  // a label, shown as it reads
}

TEST(BuildFileEntry, ListsTheTypesThatThePageIsServed) {
  // The asset and media schemes serve these with their types; the list must say the same.
  const std::pair<const char*, const char*> cases[] = {
      {"clip.m4v", "video/mp4"},
      {"CLIP.M4V", "video/mp4"},
      {"talk.opus", "audio/ogg"},
      {"photo.jfif", "image/jpeg"},
      {"app.wasm", "application/wasm"},
      {"index.js.map", "application/json"},
      {"site.webmanifest", "application/manifest+json"},
  };
  for (const auto& [name, type] : cases) {
    EXPECT_EQ(
        fs_services::build_file_entry(std::string("/x/") + name, name, info_of(platform::FileKind::File)).mime_type,
        type)
        << name;
  }
}

TEST(BuildFileEntry, JsonKeysInDeclaredOrder) {
  const Json json =
      Json::parse(fs_services::entry_list_json(
                      {fs_services::build_file_entry("/x/a.txt", "a.txt", info_of(platform::FileKind::File))})
                      .text())[0];
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"name", "path", "is_dir", "is_hidden", "size", "modified", "modified_sort",
                                      "created", "extension", "mime_type", "is_symlink", "readonly", "not_answering"}));
}

// A zone without summer time, in the form both systems' C libraries read.
TEST(LocalTimes, FixedOffsetZone) {
  test_support::ScopedEnv tz("TZ", "CET-1");
  tzset();
  const std::pair<long, const char*> cases[] = {
      {1709626062, "2024-03-05 09:07:42"},
      {1719792000, "2024-07-01 01:00:00"},
      {951825600, "2000-02-29 13:00:00"},
  };
  fs_services::LocalTimeFormatter shared;
  for (const auto& [utc_seconds, sort] : cases) EXPECT_EQ(shared.sort(utc(utc_seconds)), sort) << utc_seconds;
  EXPECT_EQ(fs_services::format_display_time(utc(1709626062)), "05.03.2024 09:07");
}

// Summer time by a POSIX rule string, which Windows' C runtime does not read (it knows only the
// US rules).
#ifndef _WIN32
TEST(LocalTimes, OffsetInForceAtEachInstant) {
  // Central European time without a zone database: +1, +2 from the last Sunday of March 01:00 UTC
  // to the last Sunday of October 01:00 UTC.
  test_support::ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
  tzset();
  struct Case {
    std::int64_t utc_seconds;
    std::uint32_t millis;
    const char* display;
    const char* sort;
  };
  const Case cases[] = {
      {1709626062, 999, "05.03.2024 09:07", "2024-03-05 09:07:42"},  // seconds truncated
      {1711846799, 0, "31.03.2024 01:59", "2024-03-31 01:59:59"},    // last second of winter time
      {1711846800, 0, "31.03.2024 03:00", "2024-03-31 03:00:00"},    // first of summer time
      {1729990799, 0, "27.10.2024 02:59", "2024-10-27 02:59:59"},    // last of summer time
      {1729990800, 0, "27.10.2024 02:00", "2024-10-27 02:00:00"},    // the hour again, in winter time
      {-1, 0, "01.01.1970 00:59", "1970-01-01 00:59:59"},
  };
  fs_services::LocalTimeFormatter shared;  // one batch across the changes, as a listing uses it
  for (const auto& c : cases) {
    EXPECT_EQ(fs_services::format_display_time(utc(c.utc_seconds, c.millis)), c.display) << c.utc_seconds;
    EXPECT_EQ(fs_services::format_sort_time(utc(c.utc_seconds, c.millis)), c.sort) << c.utc_seconds;
    EXPECT_EQ(shared.sort(utc(c.utc_seconds, c.millis)), c.sort) << c.utc_seconds;
  }
  unsetenv("TZ");
}
#endif

}  // namespace
