// The program's own zips as the outside tools read them: links stored as links and each item's
// own mode (zipinfo, bsdtar, 7-Zip, and unzip's unpacking), and pipes, devices and sockets left
// out by name, never an answer of success without an archive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <filesystem>

#include "fs_services/archive_jobs.h"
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
