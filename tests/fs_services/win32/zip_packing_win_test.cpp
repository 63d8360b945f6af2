// Packing in the Windows build, whose zips hold no links: a link is packed as what it leads to,
// and one to a folder inside a packed folder is left out by name. (Wine shows no link that
// leads nowhere, so that case is not here.)
#include <gtest/gtest.h>
#include <windows.h>
#include <zip.h>

#include <filesystem>
#include <map>

#include "fs_services/archive_jobs.h"
#include "fs_services/transfer_fixtures.h"
#include "platform/win32/links.h"
#include "platform/win32/win32_scratch.h"

namespace {

using Entries = std::map<std::string, std::string>;

// Each entry's name with its data.
Entries entries_of(const std::string& archive) {
  Entries entries;
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  EXPECT_NE(zip, nullptr) << archive;
  if (zip == nullptr) return entries;
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(zip_get_num_entries(zip, 0)); ++index) {
    zip_stat_t stat;
    zip_stat_index(zip, index, 0, &stat);
    std::string data(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    if (!data.empty()) zip_fread(file, data.data(), data.size());
    zip_fclose(file);
    entries[stat.name] = data;
  }
  zip_discard(zip);
  return entries;
}

Result<fs_services::PackReport> pack(const std::string& source, const std::string& archive) {
  test_support::TrackedRun run;
  return fs_services::create_archive_worker({{source}, archive, "zip", std::nullopt}, run.tracker());
}

TEST(ZipPackingWin, LinksArePackedAsWhatTheyLeadToAndFolderLinksInsideAreNamed) {
  const win32_test::Scratch scratch;
  win32_test::Links links;
  std::filesystem::create_directories(scratch.fs_path("src/d"));
  scratch.write("src/a.txt", "a");
  scratch.write("src/d/b.txt", "b");
  ASSERT_TRUE(links.make(scratch.path("src/link"), "a.txt", false));
  ASSERT_TRUE(links.make(scratch.path("src/dlink"), "d", true));

  auto packed = pack(scratch.path("src"), scratch.path("src.zip"));
  ASSERT_TRUE(packed) << packed.error().text;
  EXPECT_EQ(entries_of(packed->path()),
            (Entries{{"src/", ""}, {"src/a.txt", "a"}, {"src/d/", ""}, {"src/d/b.txt", "b"}, {"src/link", "a"}}));
  EXPECT_EQ(packed->summary(), "links to folders inside a folder, which archives here cannot hold: src/dlink");

  // Chosen itself, a link to a folder is packed as that folder.
  auto chosen = pack(scratch.path("src/dlink"), scratch.path("dlink.zip"));
  ASSERT_TRUE(chosen) << chosen.error().text;
  EXPECT_EQ(entries_of(chosen->path()), (Entries{{"dlink/", ""}, {"dlink/b.txt", "b"}}));
  EXPECT_EQ(chosen->left_out(), 0u);
}

}  // namespace
