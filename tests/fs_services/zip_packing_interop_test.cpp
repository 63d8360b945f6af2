// The program's own zips as the outside tools read them: links stored as links, each item's own
// mode and date (unzip, zipinfo, bsdtar, 7-Zip, Python's zipfile), and pipes, devices and
// sockets left out by name, never an answer of success without an archive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "fs_services/archive_jobs.h"
#include "fs_services/archive_tools.h"
#include "fs_services/transfer_fixtures.h"
#include "support/archive_listings.h"
#include "support/scratch_folder.h"
#include "support/shell_command.h"
#include "support/special_files.h"

namespace {

namespace fs = std::filesystem;
using test_support::bsdtar_links;
using test_support::make_socket;
using test_support::quoted;
using test_support::run_in;
using test_support::ScratchFolder;
using test_support::sevenzip_modes;
using test_support::TrackedRun;
using test_support::zipinfo_modes;
using Names = test_support::EntryModes;

Result<fs_services::PackReport> pack(const std::vector<std::string>& sources, const std::string& dest) {
  TrackedRun run;
  return fs_services::create_archive_worker({sources, dest, "zip", std::nullopt}, run.tracker());
}

std::string link_target(const std::string& path) {
  std::error_code error;
  return fs::read_symlink(path, error).string();
}

unsigned permissions_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// A folder with files of three modes, a folder of its own mode, and links to a file, up to a
// file above, to a folder and to nothing.
std::string linked_tree(ScratchFolder& scratch) {
  scratch.write("src/a.txt", "a");
  scratch.write("src/run.sh", "#!/bin/sh\n");
  scratch.write("src/ro.txt", "read only");
  scratch.make_folder("src/d");
  fs::create_symlink("a.txt", scratch.path("src/link"));
  fs::create_symlink("../a.txt", scratch.path("src/d/uplink"));
  fs::create_symlink("d", scratch.path("src/dlink"));
  fs::create_symlink("nowhere", scratch.path("src/dangling"));
  chmod(scratch.path("src/a.txt").c_str(), 0644);
  chmod(scratch.path("src/run.sh").c_str(), 0755);
  chmod(scratch.path("src/ro.txt").c_str(), 0444);
  chmod(scratch.path("src/d").c_str(), 0750);
  chmod(scratch.path("src").c_str(), 0755);
  return scratch.path("src");
}

TEST(ZipPackingInterop, LinksStayLinksAndModesStayAsTheReadersShow) {
  ScratchFolder scratch;
  const std::string archive = scratch.path("out.zip");
  auto packed = pack({linked_tree(scratch)}, archive);
  ASSERT_TRUE(packed) << packed.error().text;
  EXPECT_EQ(packed->path(), archive);
  EXPECT_EQ(packed->left_out(), 0u);

  const Names modes = {{"src/", "drwxr-xr-x"},         {"src/a.txt", "-rw-r--r--"}, {"src/run.sh", "-rwxr-xr-x"},
                       {"src/ro.txt", "-r--r--r--"},   {"src/d/", "drwxr-x---"},    {"src/link", "lrwxrwxrwx"},
                       {"src/d/uplink", "lrwxrwxrwx"}, {"src/dlink", "lrwxrwxrwx"}, {"src/dangling", "lrwxrwxrwx"}};
  EXPECT_EQ(zipinfo_modes(archive), modes);
  Names without_slash;
  for (const auto& [name, mode] : modes)
    without_slash[name.ends_with('/') ? name.substr(0, name.size() - 1) : name] = mode;
  EXPECT_EQ(sevenzip_modes(archive), without_slash);
  auto links = bsdtar_links(archive);
  std::sort(links.begin(), links.end());
  EXPECT_EQ(links, (std::vector<std::string>{"src/d/uplink -> ../a.txt", "src/dangling -> nowhere", "src/dlink -> d",
                                             "src/link -> a.txt"}));

  const std::string out = scratch.make_folder("unzipped");
  run_in(out, "unzip -q " + quoted(archive));
  EXPECT_EQ(link_target(out + "/src/link"), "a.txt");
  EXPECT_EQ(link_target(out + "/src/d/uplink"), "../a.txt");
  EXPECT_EQ(link_target(out + "/src/dlink"), "d");
  EXPECT_EQ(link_target(out + "/src/dangling"), "nowhere");
  EXPECT_EQ(permissions_of(out + "/src/run.sh"), 0755u);
  EXPECT_EQ(permissions_of(out + "/src/ro.txt"), 0444u);
  EXPECT_EQ(permissions_of(out + "/src/d"), 0750u);
}

// A link chosen itself is packed as the link, as "zip -y" packs it, whatever it leads to.
TEST(ZipPackingInterop, ALinkGivenAloneIsItsOwnArchive) {
  ScratchFolder scratch;
  const std::string tree = linked_tree(scratch);
  for (const std::string name : {"dangling", "dlink"}) {
    const std::string archive = scratch.path(name + ".zip");
    auto packed = pack({tree + "/" + name}, archive);
    ASSERT_TRUE(packed) << name << ": " << packed.error().text;
    EXPECT_EQ(zipinfo_modes(archive), (Names{{name, "lrwxrwxrwx"}})) << name;
  }
}

struct DateReader {
  const char* label;
  const char* command;  // lists the archive given after it
  // The name and the date an entry's line of the listing gives, if it is such a line.
  std::function<std::optional<std::pair<std::string, std::string>>(const std::string& line)> entry;
  Names dates;  // what it shows
};

class PackedDates : public testing::TestWithParam<DateReader> {};

// The listings give the date in local time: in a zone nine hours east, without summer time.
// Tools that read the extended timestamp show its second and the years DOS fields cannot hold
// (1975); DOS fields hold only even seconds, 1980 to 2107, and what the timestamp cannot hold
// (2040, 2200).
TEST_P(PackedDates, AreTheItemsOwnAsTheToolsList) {
  const test_support::FixedTimeZone zone("JST-9");
  ScratchFolder scratch;
  scratch.write("src/a.txt", "a");
  scratch.write("src/old.txt", "before 1980");
  scratch.write("src/late.txt", "after 2038");
  scratch.write("src/far.txt", "after 2107");
  fs::create_symlink("a.txt", scratch.path("src/link"));
  const std::map<std::string, long> dates = {{"src/a.txt", 1715026091},   {"src/link", 1672628646},
                                             {"src/old.txt", 163141567},  {"src/late.txt", 2225351412},
                                             {"src/far.txt", 7258118400}, {"src", 1643861106}};
  for (const auto& [name, seconds] : dates) test_support::set_mtime(scratch.path(name), seconds);
  const std::string archive = scratch.path("dates.zip");
  ASSERT_TRUE(pack({scratch.path("src")}, archive));

  Names listed;
  std::istringstream lines(run_in(scratch.root(), std::string(GetParam().command) + " " + quoted(archive)));
  for (std::string line; std::getline(lines, line);) {
    if (auto entry = GetParam().entry(line)) listed.insert(*entry);
  }
  EXPECT_EQ(listed, GetParam().dates);
}

// The words of `line`.
std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

using Listed = std::optional<std::pair<std::string, std::string>>;

INSTANTIATE_TEST_SUITE_P(
    Tools, PackedDates,
    testing::Values(
        // "  Length  Date  Time  Name"
        DateReader{"Unzip",
                   "unzip -l",
                   [](const std::string& line) -> Listed {
                     const auto w = words_of(line);
                     if (w.size() != 4 || w[1].size() != 10 || w[1][4] != '-' || w[1][0] == '-') return std::nullopt;
                     return std::pair{w[3], w[1] + " " + w[2]};
                   },
                   {{"src/", "2022-02-03 13:05"},
                    {"src/a.txt", "2024-05-07 05:08"},
                    {"src/link", "2023-01-02 12:04"},
                    {"src/old.txt", "1975-03-04 14:06"},
                    {"src/late.txt", "2040-07-08 18:10"},
                    {"src/far.txt", "2107-12-31 23:59"}}},
        // mode, version, system, size, kind, method, "yyyymmdd.hhmmss", name
        DateReader{"Zipinfo",
                   "zipinfo -T",
                   [](const std::string& line) -> Listed {
                     const auto w = words_of(line);
                     if (w.size() < 8 || w[2] != "unx") return std::nullopt;
                     return std::pair{w[7], w[6]};
                   },
                   {{"src/", "20220203.130506"},
                    {"src/a.txt", "20240507.050811"},
                    {"src/link", "20230102.120406"},
                    {"src/old.txt", "19750304.140607"},
                    {"src/late.txt", "20400708.181012"},
                    {"src/far.txt", "21071231.235958"}}},
        // mode, links, owner, group, size, month, day, year, name (-> target)
        DateReader{"Bsdtar",
                   "bsdtar -tvf",
                   [](const std::string& line) -> Listed {
                     const auto w = words_of(line);
                     if (w.size() < 9) return std::nullopt;
                     return std::pair{w[8], w[5] + " " + w[6] + " " + w[7]};
                   },
                   {{"src/", "Feb 3 2022"},
                    {"src/a.txt", "May 7 2024"},
                    {"src/link", "Jan 2 2023"},
                    {"src/old.txt", "Mar 4 1975"},
                    {"src/late.txt", "Jul 8 2040"},
                    {"src/far.txt", "Dec 31 2107"}}},
        // date, time, attributes, size, packed size, name
        DateReader{"SevenZip",
                   "7zz l",
                   [](const std::string& line) -> Listed {
                     const auto w = words_of(line);
                     if (w.size() != 6 || w[0].size() != 10 || w[0][4] != '-') return std::nullopt;
                     return std::pair{w[5], w[0] + " " + w[1]};
                   },
                   {{"src", "2022-02-03 13:05:06"},
                    {"src/a.txt", "2024-05-07 05:08:11"},
                    {"src/link", "2023-01-02 12:04:06"},
                    {"src/old.txt", "1975-03-04 14:06:07"},
                    {"src/late.txt", "2040-07-08 18:10:12"},
                    {"src/far.txt", "2107-12-31 23:59:58"}}},
        // The DOS fields alone.
        DateReader{"PythonZipfile",
                   "python3 -c \"import sys, zipfile; [print(i.filename, '%04d-%02d-%02d %02d:%02d:%02d' % "
                   "i.date_time) for i in zipfile.ZipFile(sys.argv[1]).infolist()]\"",
                   [](const std::string& line) -> Listed {
                     const auto w = words_of(line);
                     if (w.size() != 3) return std::nullopt;
                     return std::pair{w[0], w[1] + " " + w[2]};
                   },
                   {{"src/", "2022-02-03 13:05:06"},
                    {"src/a.txt", "2024-05-07 05:08:10"},
                    {"src/link", "2023-01-02 12:04:06"},
                    {"src/old.txt", "1980-01-01 00:00:00"},
                    {"src/late.txt", "2040-07-08 18:10:12"},
                    {"src/far.txt", "2107-12-31 23:59:58"}}}),
    [](const auto& info) { return info.param.label; });

// Pipes, devices and sockets hold no data an archive could keep: each is named with its reason,
// and a run that would pack nothing else fails rather than answer without an archive.
TEST(ZipPackingInterop, PipesDevicesAndSocketsAreLeftOutByName) {
  ScratchFolder scratch;
  const std::string folder = scratch.make_folder("dir");
  scratch.write("dir/a.txt", "a");
  ASSERT_EQ(mkfifo(scratch.path("dir/fifo").c_str(), 0600), 0);
  ASSERT_EQ(mknod(scratch.path("dir/null").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0) << std::strerror(errno);
  make_socket(scratch.path("dir/sock"));

  auto alone = pack({scratch.path("dir/fifo"), scratch.path("dir/null")}, scratch.path("alone.zip"));
  ASSERT_FALSE(alone);
  EXPECT_EQ(
      alone.error().text,
      "Nothing to pack: pipes (FIFOs), which hold no data to store: fifo; devices, which hold no data to store: null");
  EXPECT_FALSE(fs::exists(scratch.path("alone.zip")));
  EXPECT_FALSE(test_support::has_partial_files(scratch.root()));

  const std::string archive = scratch.path("dir.zip");
  auto packed = pack({folder}, archive);
  ASSERT_TRUE(packed) << packed.error().text;
  EXPECT_EQ(zipinfo_modes(archive), (Names{{"dir/", "drwxr-xr-x"}, {"dir/a.txt", "-rw-r--r--"}}));
  Json answer = *packed;
  // Listing order decides which comes first.
  std::map<std::string, Json> reasons;
  for (const auto& reason : answer["reasons"]) reasons[reason["reason"].get<std::string>()] = reason;
  EXPECT_EQ(answer["path"], archive);
  EXPECT_EQ(answer["left_out"], 3);
  const std::map<std::string, Json> expected = {
      {"pipes (FIFOs), which hold no data to store", Json{{"reason", "pipes (FIFOs), which hold no data to store"},
                                                          {"count", 1},
                                                          {"names", Json::array({"dir/fifo"})}}},
      {"devices, which hold no data to store",
       Json{{"reason", "devices, which hold no data to store"}, {"count", 1}, {"names", Json::array({"dir/null"})}}},
      {"sockets, which hold no data to store",
       Json{{"reason", "sockets, which hold no data to store"}, {"count", 1}, {"names", Json::array({"dir/sock"})}}}};
  EXPECT_EQ(reasons, expected);
}

}  // namespace
