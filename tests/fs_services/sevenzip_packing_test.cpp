// Packing through the real 7-Zip: links stored as links, so a folder holding one that leads
// nowhere packs; its warnings (status 1) keep the archive and name what it left out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <filesystem>

#include "fs_services/archive_jobs.h"
#include "fs_services/archiver_warnings.h"
#include "fs_services/transfer_fixtures.h"
#include "support/archive_listings.h"
#include "support/scratch_folder.h"
#include "support/special_files.h"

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

using Reasons = std::map<std::string, std::vector<std::string>>;

Reasons reasons_of(const fs_services::PackReport& report) {
  Reasons reasons;
  for (const auto& reason : report.reasons()) {
    auto names = reason.names;
    std::sort(names.begin(), names.end());
    reasons[reason.text] = names;
  }
  return reasons;
}

// Pipes, devices and sockets are left out before 7-Zip sees them, which would store each as an
// empty file, and named as zips name them: given as sources, and below a folder by their exact
// names, which may hold what 7-Zip reads as wildcards, quotes, spaces at the end and bytes that
// are not UTF-8; the regular files beside them, whose names those wildcards match, are packed.
TEST(SevenZipPacking, PipesDevicesAndSocketsAreLeftOutByExactName) {
  ScratchFolder scratch;
  const std::string not_utf8 = "bad\xff\xc3";
  const std::string private_use = "p\xee\xbe\x80";  // U+EF80, which 7-Zip on Unix carries as bytes
  const std::vector<std::string> fifos = {"fifo",       "sub/fifo2", "st*r",   "q?",
                                          "\"quoted\"", "trail ",    not_utf8, private_use};
  const std::vector<std::string> files = {"a.txt", "stXr", "qX", "sub/fifo", "trail"};
  scratch.make_folder("src/sub");
  for (const auto& name : files) scratch.write("src/" + name, "kept");
  for (const auto& name : fifos) ASSERT_EQ(mkfifo(scratch.path("src/" + name).c_str(), 0600), 0) << name;
  test_support::make_socket(scratch.path("src/sock"));
  ASSERT_EQ(mknod(scratch.path("src/chardev").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0) << std::strerror(errno);
  ASSERT_EQ(mknod(scratch.path("src/blockdev").c_str(), S_IFBLK | 0600, makedev(7, 0)), 0) << std::strerror(errno);
  ASSERT_EQ(mkfifo(scratch.path("alone").c_str(), 0600), 0);

  auto packed = pack_7z({scratch.path("src"), scratch.path("alone")}, scratch.path("sp.7z"));
  ASSERT_TRUE(packed) << packed.error().text;
  std::vector<std::string> fifo_names{"alone"};
  for (const auto& name : fifos) fifo_names.push_back("src/" + name);
  std::sort(fifo_names.begin(), fifo_names.end());
  EXPECT_EQ(reasons_of(*packed), (Reasons{{"pipes (FIFOs), which hold no data to store", fifo_names},
                                          {"sockets, which hold no data to store", {"src/sock"}},
                                          {"devices, which hold no data to store", {"src/blockdev", "src/chardev"}}}));
  std::vector<std::string> listed;
  for (const auto& [path, mode] : sevenzip_modes(packed->path())) listed.push_back(path);
  EXPECT_EQ(listed, (std::vector<std::string>{"src", "src/a.txt", "src/qX", "src/stXr", "src/sub", "src/sub/fifo",
                                              "src/trail"}));
  EXPECT_FALSE(test_support::has_partial_files(scratch.root()));
}

// What no list of 7-Zip can name fails the run clearly, and so does one that leaves nothing.
TEST(SevenZipPacking, WhatCannotBeLeftOutOrLeavesNothingFails) {
  ScratchFolder scratch;
  scratch.write("src/a.txt", "a");
  ASSERT_EQ(mkfifo(scratch.path("src/line\nbreak").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(scratch.path("fifo").c_str(), 0600), 0);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"src", "Cannot leave src/line\nbreak out of the archive: the archiver's lists hold no line breaks in names"},
      {"fifo", "Nothing to pack: pipes (FIFOs), which hold no data to store: fifo"},
  };
  for (const auto& [source, error] : cases) {
    auto packed = pack_7z({scratch.path(source)}, scratch.path("x.7z"));
    ASSERT_FALSE(packed) << source;
    EXPECT_EQ(packed.error().text, error);
  }
  EXPECT_FALSE(fs::exists(scratch.path("x.7z")));
  EXPECT_FALSE(test_support::has_partial_files(scratch.root()));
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
