// A folder that holds the mount point of a volume that stopped answering (a share whose server
// is gone) is still listed, searched and added up: the mount point is listed as a folder that
// does not answer, every other entry as always.
#include <gtest/gtest.h>

#include <set>

#include "fs_services/commands.h"
#include "fs_services/directory_listing.h"
#include "fs_services/entry_list_json.h"
#include "support/command_harness.h"
#include "support/hung_mount.h"
#include "support/listing_records.h"
#include "support/scratch_folder.h"

namespace {

class UnansweredMount : public ::testing::Test {
 protected:
  UnansweredMount() {
    scratch.write("notes.txt", "kept");
    scratch.write("Docs/report.txt", "12345");
  }

  test_support::ScratchFolder scratch;
  test_support::CommandHarness harness{[] {
    dispatch::CommandTable table;
    fs_services::add_file_system_commands(table);
    return table;
  }()};
  // Released before the harness ends, so that a call still waiting on it fails and lets go.
  test_support::HungMount share{scratch.make_folder("Share")};
};

TEST_F(UnansweredMount, IsListedAsAFolderNotAnsweringBesideTheRest) {
  ASSERT_TRUE(share.mounted()) << "the tests run as root, with /dev/fuse";
  // Twice: the second listing finds the first one's query of the mount point still waiting.
  for (int listing = 0; listing < 2; ++listing) {
    const auto listed = harness.call("read_directory", Json{{"path", scratch.root()}, {"showHidden", false}});
    ASSERT_TRUE(listed.ok) << listed.error;
    const Json records = test_support::listing_records(listed.value);
    ASSERT_EQ(records.size(), 3u) << records;
    const Json& docs = records[0];
    const Json& mounted = records[1];
    EXPECT_EQ(docs["name"], "Docs");
    EXPECT_EQ(docs["not_answering"], false);
    EXPECT_EQ(mounted["name"], "Share");
    EXPECT_EQ(mounted["is_dir"], true);
    EXPECT_EQ(mounted["not_answering"], true);
    EXPECT_EQ(mounted["modified"], "");
    EXPECT_EQ(mounted["size"], 0);
    EXPECT_EQ(records[2]["name"], "notes.txt");
    EXPECT_EQ(records[2]["size"], 4);
  }
  // The records of the listing are what the page makes of its answer.
  const auto entries = fs_services::read_directory(scratch.root(), false);
  ASSERT_TRUE(entries);
  const auto answer = fs_services::read_directory_json(scratch.root(), false);
  ASSERT_TRUE(answer);
  EXPECT_EQ(test_support::listing_records(Json::parse(answer->text())),
            Json::parse(fs_services::entry_list_json(*entries).text()));
}

TEST_F(UnansweredMount, SearchAndFolderSizePassItOver) {
  ASSERT_TRUE(share.mounted()) << "the tests run as root, with /dev/fuse";
  const auto found = harness.call("search_files", Json{{"path", scratch.root()}, {"query", ""}, {"maxResults", 200}});
  ASSERT_TRUE(found.ok) << found.error;
  std::set<std::string> paths;
  for (std::size_t at = 1; at < found.value.size(); ++at) paths.insert(found.value[at]["path"].get<std::string>());
  EXPECT_EQ(paths, (std::set<std::string>{scratch.root(), scratch.path("Docs"), scratch.path("Docs/report.txt"),
                                          scratch.path("notes.txt")}));
  const auto size = harness.call("calculate_dir_size", Json{{"path", scratch.root()}});
  ASSERT_TRUE(size.ok) << size.error;
  EXPECT_EQ(size.value, 9);
}

}  // namespace
