// The file-system commands through the real dispatcher: argument keys, JSON shapes, errors.
#include <gtest/gtest.h>

#include "fs_services/commands.h"
#include "scratch_files.h"
#include "support/command_harness.h"

namespace {

using test_support::CommandHarness;
using test_files::ScratchFolder;

host::CommandTable file_system_table() {
  host::CommandTable table;
  fs_services::add_file_system_commands(table);
  return table;
}

class FileSystemCommands : public ::testing::Test {
 protected:
  CommandHarness harness{file_system_table()};
  ScratchFolder scratch;
};

TEST_F(FileSystemCommands, ReadDirectoryAnswersEntryRecords) {
  scratch.file("b.txt", "12");
  scratch.folder("A");
  const auto answer = harness.call("read_directory", Json{{"path", scratch.path()}, {"showHidden", false}});
  ASSERT_TRUE(answer.ok) << answer.error;
  ASSERT_EQ(answer.value.size(), 2u);
  EXPECT_EQ(answer.value[0]["name"], "A");
  EXPECT_EQ(answer.value[1]["path"], scratch.at("b.txt"));
  EXPECT_EQ(answer.value[1]["size"], 2);
  EXPECT_EQ(answer.value[1]["mime_type"], "text/plain");
  EXPECT_EQ(answer.times, 1);
  const auto missing = harness.call("read_directory", Json{{"path", "/nonexistent/x"}, {"showHidden", true}});
  EXPECT_EQ(missing.error, "Path does not exist: /nonexistent/x");
}

TEST_F(FileSystemCommands, SearchReadsItsOptionalFilters) {
  scratch.file("one.txt", "1");
  scratch.file("two.log", "22");
  const auto answer = harness.call("search_files", Json{{"path", scratch.path()},
                                                        {"query", ""},
                                                        {"maxResults", 200},
                                                        {"minSize", 2},
                                                        {"maxSize", nullptr},
                                                        {"fileTypes", Json::array({"LOG"})}});
  ASSERT_TRUE(answer.ok) << answer.error;
  ASSERT_EQ(answer.value.size(), 2u);  // the start folder and two.log
  EXPECT_EQ(answer.value[1]["name"], "two.log");
}

TEST_F(FileSystemCommands, SmallAnswers) {
  scratch.file("sub/f", "12345");
  struct Case {
    const char* name;
    Json args;
    Json expected;
  };
  const Case cases[] = {
      {"calculate_dir_size", {{"path", scratch.path()}}, 5},
      {"get_file_icon_type", {{"extension", "TSX"}}, "code"},
      {"get_file_icon_type", {{"extension", ".txt"}}, "file"},
      {"get_file_icon_type", {{"extension", ""}}, "file"},
      {"get_file_icon_type", {{"extension", "Woff2"}}, "font"},
      {"get_parent_path", {{"path", "/"}}, nullptr},
      {"get_parent_path", {{"path", scratch.at("sub/f")}}, scratch.at("sub")},
      {"check_conflicts", {{"sources", Json::array({"/x/sub", "/y/none"})}, {"destination", scratch.path()}},
       Json::array({"sub"})},
  };
  for (const auto& c : cases) {
    const auto answer = harness.call(c.name, c.args);
    ASSERT_TRUE(answer.ok) << c.name << ": " << answer.error;
    EXPECT_EQ(answer.value, c.expected) << c.name << " " << c.args.dump();
  }
}

TEST_F(FileSystemCommands, ChangingCommandsAnswerPathsOrErrors) {
  auto folder = harness.call("create_folder", Json{{"path", scratch.path()}, {"name", "New"}});
  EXPECT_EQ(folder.value, scratch.at("New"));
  auto file = harness.call("create_file_cmd", Json{{"path", scratch.at("New")}, {"name", "a.rtf"}});
  EXPECT_EQ(file.value, scratch.at("New/a.rtf"));
  EXPECT_EQ(harness.call("create_file_cmd", Json{{"path", scratch.at("New")}, {"name", "a.rtf"}}).error,
            "File already exists");
  auto renamed = harness.call("rename_item", Json{{"oldPath", scratch.at("New/a.rtf")}, {"newName", "b.rtf"}});
  EXPECT_EQ(renamed.value, scratch.at("New/b.rtf"));
  EXPECT_EQ(harness.call("rename_item", Json{{"oldPath", scratch.at("New/b.rtf")}, {"newName", "../b.rtf"}}).error,
            "Cannot rename: Invalid name: ../b.rtf");
  auto copied = harness.call("copy_items", Json{{"sources", Json::array({scratch.at("New")})},
                                                {"destination", scratch.folder("Copy")}});
  EXPECT_TRUE(copied.ok) << copied.error;
  EXPECT_TRUE(copied.value.is_null());
  auto moved = harness.call("move_items", Json{{"sources", Json::array({scratch.at("Copy/New/b.rtf")})},
                                               {"destination", scratch.path()}});
  EXPECT_TRUE(moved.ok) << moved.error;
  auto deleted = harness.call("delete_items", Json{{"paths", Json::array({scratch.at("b.rtf"), scratch.at("New")})},
                                                   {"toTrash", false}});
  EXPECT_TRUE(deleted.ok) << deleted.error;
  EXPECT_FALSE(test_files::exists_no_follow(scratch.at("New")));
  EXPECT_EQ(harness.call("delete_items", Json{{"paths", Json::array({scratch.path()})}}).error,
            "invalid args `toTrash` for command `delete_items`: command delete_items missing required key toTrash");
  EXPECT_TRUE(test_files::exists_no_follow(scratch.path()));
}

TEST_F(FileSystemCommands, PlacesAnswerLists) {
  const auto drives = harness.call("get_drives", Json::object());
  ASSERT_TRUE(drives.ok);
  EXPECT_EQ(drives.value[0]["path"], "/");
  const auto places = harness.call("get_quick_access", Json::object());
  ASSERT_TRUE(places.ok);
  EXPECT_TRUE(places.value.is_array());
}

}  // namespace
