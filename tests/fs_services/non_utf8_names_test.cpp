// Names that are not UTF-8, as old disks and archives bring them, through the commands the way
// the page calls them: the listing's JSON text read back, its texts sent again in a call's
// text. Each row must lead to its own file, also beside a look-alike named with U+FFFD.
#include <gtest/gtest.h>

#include "dispatch/transfer_progress.h"
#include "fs_services/commands.h"
#include "platform/process.h"
#include "scoped_env.h"
#include "shell/ipc_message.h"
#include "support/command_harness.h"
#include "support/listing_records.h"
#include "support/scratch_folder.h"

namespace {

using test_support::exists_no_follow;
using test_support::read_file;
using test_support::ScratchFolder;

const std::string bytes_name = "bad\xFF\xFE.txt";                  // Windows-1252 "ÿþ" left as it was
const std::string look_alike = "bad\xEF\xBF\xBD\xEF\xBF\xBD.txt";  // what the bytes look like shown

// The text the page's JSON.stringify writes for `text`, as it came in an answer.
std::string json_text(const std::string& text) { return common::to_compact_json(Json(text)); }

dispatch::CommandTable page_commands() {
  dispatch::CommandTable table;
  fs_services::add_file_system_commands(table);
  fs_services::add_transfer_commands(table);
  return table;
}

class NonUtf8Names : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.write(bytes_name, "the bytes");
    scratch.write(look_alike, "the look-alike");
  }

  // Calls `name` with the arguments' JSON text, read by the bridge's own reader.
  test_support::Answer call(const std::string& name, const std::string& args) {
    auto request = shell::parse_ipc_message(R"({"id":1,"cmd":")" + name + R"(","args":)" + args + "}");
    if (!request) {
      test_support::Answer refused;
      refused.error = request.error().message;
      return refused;
    }
    return harness.call(name, request->args);
  }

  // The listing of `folder` as the page holds it.
  Json listing(const std::string& folder) {
    auto answer = call("read_directory", R"({"path":)" + json_text(folder) + R"(,"showHidden":true})");
    EXPECT_TRUE(answer.ok) << answer.error;
    return answer.ok ? test_support::listing_records(answer.value) : Json::array();
  }

  // The text of `field` of the listed row of `name` in `folder`, as the page sends it back.
  std::string row_text(const std::string& folder, const std::string& name, const char* field = "path") {
    for (const Json& row : listing(folder)) {
      if (row["name"] == name) return common::to_compact_json(row[field]);
    }
    ADD_FAILURE() << "no row for " << json_text(name);
    return R"("/nonexistent/no such row")";  // never empty: that would stand for the working folder
  }

  ScratchFolder scratch;
  test_support::ScopedEnv data_home{"XDG_DATA_HOME", scratch.path("data").c_str()};
  test_support::CommandHarness harness{page_commands()};
};

TEST_F(NonUtf8Names, EachRowNamesItsOwnFileInByteOrder) {
  const Json rows = listing(scratch.root());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["name"], look_alike);  // 0xEF before 0xFF
  EXPECT_EQ(rows[1]["name"], bytes_name);
  EXPECT_EQ(common::to_compact_json(rows[1]["path"]), "\"" + scratch.root() + R"(/bad\udcff\udcfe.txt")");
  EXPECT_NE(common::to_compact_json(rows[0]["path"]), common::to_compact_json(rows[1]["path"]));
}

TEST_F(NonUtf8Names, DeletingForGoodTakesTheRowsFileAndNoOther) {
  for (const auto& [deleted, kept] : {std::pair{bytes_name, look_alike}, std::pair{look_alike, bytes_name}}) {
    SCOPED_TRACE(json_text(deleted));
    SetUp();
    auto answer = call("delete_items", R"({"paths":[)" + row_text(scratch.root(), deleted) + R"(],"toTrash":false})");
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_FALSE(exists_no_follow(scratch.path(deleted)));
    EXPECT_TRUE(exists_no_follow(scratch.path(kept)));
  }
}

TEST_F(NonUtf8Names, TrashedAndRestoredByTheNameShown) {
  const std::string name = row_text(scratch.root(), bytes_name, "name");
  const std::string shown_look_alike = row_text(scratch.root(), look_alike, "name");
  for (const std::string& path : {row_text(scratch.root(), bytes_name), row_text(scratch.root(), look_alike)}) {
    auto sent = call("delete_items", R"({"paths":[)" + path + R"(],"toTrash":true})");
    ASSERT_TRUE(sent.ok) << sent.error;
  }
  EXPECT_EQ(read_file(scratch.path("data/Trash/files/" + bytes_name)), "the bytes");
  EXPECT_NE(read_file(scratch.path("data/Trash/info/" + bytes_name + ".trashinfo")).find("/bad%FF%FE.txt\n"),
            std::string::npos);

  auto restored = call("restore_from_trash", R"({"names":[)" + name + "]}");
  ASSERT_TRUE(restored.ok) << restored.error;
  EXPECT_EQ(read_file(scratch.path(bytes_name)), "the bytes");
  EXPECT_FALSE(exists_no_follow(scratch.path(look_alike)));
  restored = call("restore_from_trash", R"({"names":[)" + shown_look_alike + "]}");
  ASSERT_TRUE(restored.ok) << restored.error;
  EXPECT_EQ(read_file(scratch.path(look_alike)), "the look-alike");
}

TEST_F(NonUtf8Names, RestoresWhatGioTrashed) {
  const std::string name = row_text(scratch.root(), bytes_name, "name");
  auto trashed = platform::process::run_and_wait({"gio", "trash", scratch.path(bytes_name)});
  ASSERT_TRUE(trashed) << trashed.error().text;
  ASSERT_EQ(trashed->exit_code, 0) << trashed->output;
  ASSERT_FALSE(exists_no_follow(scratch.path(bytes_name)));
  auto restored = call("restore_from_trash", R"({"names":[)" + name + "]}");
  ASSERT_TRUE(restored.ok) << restored.error;
  EXPECT_EQ(read_file(scratch.path(bytes_name)), "the bytes");
  EXPECT_EQ(read_file(scratch.path(look_alike)), "the look-alike");
}

TEST_F(NonUtf8Names, RenameKeepsTheBytesTheNewNameKeeps) {
  // The page's rename field holds the name as listed; only the extension was typed over.
  auto answer = call("rename_item",
                     R"({"oldPath":)" + row_text(scratch.root(), bytes_name) + R"(,"newName":"bad\udcff\udcfe.old"})");
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value, scratch.path("bad\xFF\xFE.old"));
  EXPECT_EQ(read_file(scratch.path("bad\xFF\xFE.old")), "the bytes");
  EXPECT_EQ(read_file(scratch.path(look_alike)), "the look-alike");
}

TEST_F(NonUtf8Names, CopyAndMoveCarryTheName) {
  const std::string target = scratch.make_folder("Z\xE9");  // Latin-1 "é"
  const std::string target_text = row_text(scratch.root(), "Z\xE9");
  for (const bool is_move : {false, true}) {
    SCOPED_TRACE(is_move ? "move" : "copy");
    std::filesystem::remove(test_support::fs_path(scratch.path("Z\xE9/" + bytes_name)));
    auto answer = call("transfer_items", R"({"opId":"op-1","sources":[)" + row_text(scratch.root(), bytes_name) +
                                             R"(],"destination":)" + target_text + R"(,"isMove":)" +
                                             (is_move ? "true" : "false") + R"(,"conflict":"skip"})");
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value["skipped"], 0);
    EXPECT_EQ(read_file(scratch.path("Z\xE9/" + bytes_name)), "the bytes");
    EXPECT_EQ(exists_no_follow(scratch.path(bytes_name)), !is_move);
    EXPECT_EQ(read_file(scratch.path(look_alike)), "the look-alike");
    EXPECT_FALSE(exists_no_follow(scratch.path("Z\xE9/" + look_alike)));
  }
  auto conflicts =
      call("check_conflicts", R"({"sources":["/elsewhere/bad\udcff\udcfe.txt"],"destination":)" + target_text + "}");
  ASSERT_TRUE(conflicts.ok) << conflicts.error;
  EXPECT_EQ(conflicts.value, Json::array({bytes_name}));
}

TEST_F(NonUtf8Names, SearchAndFolderSizeReadTheRealNames) {
  scratch.write("Z\xE9/inner\xE9.bin", "12345");
  // A query that holds such a byte finds the names that hold it, not their look-alikes.
  auto found = call("search_files", R"({"path":)" + json_text(scratch.root()) +
                                        R"(,"query":"\udcff","maxResults":10,"minSize":null,"maxSize":null})");
  ASSERT_TRUE(found.ok) << found.error;
  std::vector<std::string> paths;
  for (std::size_t at = 1; at < found.value.size(); ++at) paths.push_back(found.value[at]["path"]);
  EXPECT_EQ(paths, std::vector<std::string>{scratch.path(bytes_name)});

  auto size = call("calculate_dir_size", R"({"path":)" + row_text(scratch.root(), "Z\xE9") + "}");
  ASSERT_TRUE(size.ok) << size.error;
  EXPECT_EQ(size.value, 5);
}

TEST(NonUtf8NameEvents, ProgressNamesTheFileAsItIsNamed) {
  test_support::FakeShell shell;
  dispatch::ProgressTracker tracker(shell, "op-2", std::make_shared<std::atomic<bool>>(false));
  tracker.advance_forced(1, 9, bytes_name);
  ASSERT_EQ(shell.events().size(), 1u);
  EXPECT_EQ(common::to_compact_json(shell.events()[0].second["current"]), R"("bad\udcff\udcfe.txt")");
}

}  // namespace
