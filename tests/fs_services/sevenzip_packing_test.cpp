// Packing through the real 7-Zip: links stored as links, so a folder holding one that leads
// nowhere packs; its warnings (status 1) keep the archive and name what it left out.
#include <gtest/gtest.h>

#include <filesystem>

#include "fs_services/archive_jobs.h"
#include "fs_services/archiver_warnings.h"
#include "fs_services/transfer_fixtures.h"
#include "support/archive_listings.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::EntryModes;
using test_support::ScratchFolder;
using test_support::sevenzip_modes;

Result<fs_services::PackReport> pack_7z(const std::vector<std::string>& sources, const std::string& dest) {
  test_support::TrackedRun run;
  return fs_services::create_archive_worker({sources, dest, "7z", "/usr/bin/7zz"}, run.tracker());
}

TEST(SevenZipPacking, AFolderWithLinksKeepsThemAsLinksEvenOneThatLeadsNowhere) {
  ScratchFolder scratch;
  scratch.write("src/a.txt", "a");
  scratch.make_folder("src/d");
  fs::create_symlink("d", scratch.path("src/dlink"));
  fs::create_symlink("nowhere", scratch.path("src/dangling"));
  for (const char* folder : {"src", "src/d"}) fs::permissions(scratch.path(folder), fs::perms(0755));
  fs::permissions(scratch.path("src/a.txt"), fs::perms(0644));
  const std::string archive = scratch.path("src.7z");
  auto packed = pack_7z({scratch.path("src")}, archive);
  ASSERT_TRUE(packed) << packed.error().text;
  EXPECT_EQ(packed->path(), archive);
  EXPECT_EQ(packed->left_out(), 0u);
  EXPECT_EQ(sevenzip_modes(archive), (EntryModes{{"src", "drwxr-xr-x"},
                                                 {"src/a.txt", "-rw-r--r--"},
                                                 {"src/d", "drwxr-xr-x"},
                                                 {"src/dangling", "lrwxrwxrwx"},
                                                 {"src/dlink", "lrwxrwxrwx"}}));
}

TEST(SevenZipPacking, WarningsKeepTheArchiveAndNameWhatWasLeftOut) {
  ScratchFolder scratch;
  const std::string source = scratch.write("a.txt", "a");
  fs::permissions(source, fs::perms(0644));
  const std::string old_archive = scratch.write("a.7z", "old bytes");
  auto packed = pack_7z({source, scratch.path("gone")}, old_archive);
  ASSERT_TRUE(packed) << packed.error().text;
  EXPECT_EQ(packed->path(), scratch.path("a (2).7z"));
  EXPECT_EQ(packed->summary(), "No such file or directory: gone");
  EXPECT_EQ(sevenzip_modes(packed->path()), (EntryModes{{"a.txt", "-rw-r--r--"}}));
  EXPECT_EQ(test_support::read_file(old_archive), "old bytes");
  EXPECT_FALSE(test_support::has_partial_files(scratch.root()));
}

// 7-Zip given no source packs the folder it runs in.
TEST(SevenZipPacking, NoSourcesPackNothingInAnyFormat) {
  ScratchFolder scratch;
  for (const auto& [format, tool] :
       {std::pair<std::string, std::optional<std::string>>{"7z", "/usr/bin/7zz"}, {"zip", std::nullopt}}) {
    test_support::TrackedRun run;
    auto packed = fs_services::create_archive_worker({{}, scratch.path("none." + format), format, tool}, run.tracker());
    ASSERT_FALSE(packed) << format;
    EXPECT_EQ(packed.error().text, "Nothing to pack") << format;
  }
  EXPECT_TRUE(fs::is_empty(scratch.root()));
}

// Outputs as 7-Zip prints them (an unreadable folder while it scans, a file it could not open),
// and another archiver's, which lists nothing.
TEST(ArchiverWarnings, ReadFromTheArchiversOwnLists) {
  using fs_services::ArchiverWarning;
  const std::string sevenzip =
      "Scanning the drive:\n\nWARNING: errno=13 : Permission denied\n/t/src/sub/\n\n"
      "Creating archive: /t/x.7z\n\nWARNING: errno=13 : Permission denied\n/t/src/b : c\n\n"
      "Scan WARNINGS for files and folders:\n\n/t/src/sub/ : errno=13 : Permission denied\n----------------\n"
      "Scan WARNINGS: 1\n\nWARNINGS for files:\n\n/t/src/b : c : errno=13 : Permission denied\n----------------\n"
      "WARNING: Cannot open 1 file\n";
  const std::vector<std::pair<std::string, std::vector<ArchiverWarning>>> cases = {
      {sevenzip, {{"/t/src/sub", "Permission denied"}, {"/t/src/b : c", "Permission denied"}}},
      {"Adding a\r\nWARNING: cannot read b\r\nDone\r\n",
       {{"WARNING: cannot read b", "warnings of the archiver that name no item"}}},
      {"Adding a\nDone\n", {{"Done", "warnings of the archiver that name no item"}}},
      {"", {{"exit status 1", "warnings of the archiver that name no item"}}},
  };
  for (const auto& [output, expected] : cases) {
    const auto found = fs_services::archiver_warnings(output);
    ASSERT_EQ(found.size(), expected.size()) << output;
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].path, expected[i].path) << output;
      EXPECT_EQ(found[i].cause, expected[i].cause) << output;
    }
  }
}

}  // namespace
