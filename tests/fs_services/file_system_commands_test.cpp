// The file-system commands through the real dispatcher: argument keys, JSON shapes, errors.
#include <gtest/gtest.h>

#include <cstdint>

#include "fs_services/commands.h"
#include "support/command_harness.h"
#include "support/listing_records.h"
#include "support/scratch_folder.h"

namespace {

using test_support::CommandHarness;
using test_support::ScratchFolder;

// Each test gets a command table filled by the program's own registration function and an empty
// folder. Commands are called by name with JSON, so a renamed command or argument key fails here.
class FileSystemCommands : public ::testing::Test {
 protected:
  CommandHarness harness{test_support::table_of(fs_services::add_file_system_commands)};
  ScratchFolder scratch;
};

TEST_F(FileSystemCommands, ReadDirectoryAnswersEntryRecords) {
  // The entries are made in the reverse of the order expected below, so that the order of creation
  // cannot pass for the right one.
  scratch.write("b.txt", "12");
  scratch.make_folder("A");
  const auto answer = harness.call("read_directory", Json{{"path", scratch.root()}, {"showHidden", false}});
  ASSERT_TRUE(answer.ok) << answer.error;
  // The helper turns the listing as it is sent into one object per entry, so the checks can go by
  // field name.
  const Json records = test_support::listing_records(answer.value);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["name"], "A");
  EXPECT_EQ(records[1]["path"], scratch.path("b.txt"));
  EXPECT_EQ(records[1]["size"], 2);
  EXPECT_EQ(records[1]["mime_type"], "text/plain");
  // Counts how often the command answered: exactly once.
  EXPECT_EQ(answer.times, 1);
  const auto missing = harness.call("read_directory", Json{{"path", "/nonexistent/x"}, {"showHidden", true}});
  EXPECT_EQ(missing.error, "Path does not exist: /nonexistent/x");
}

TEST_F(FileSystemCommands, SearchReadsItsOptionalFilters) {
  scratch.write("one.txt", "1");
  scratch.write("two.log", "22");
  // The null for maxSize must count as no bound. Both set filters fit two.log: its 2 bytes meet
  // the inclusive minimum, and "LOG" matches in any case. The start folder drops out, as folders
  // do under these filters.
  const auto answer = harness.call("search_files", Json{{"path", scratch.root()},
                                                        {"query", ""},
                                                        {"maxResults", 200},
                                                        {"minSize", 2},
                                                        {"maxSize", nullptr},
                                                        {"fileTypes", Json::array({"LOG"})}});
  ASSERT_TRUE(answer.ok) << answer.error;
  // Its header, then the entries.
  ASSERT_EQ(answer.value.size(), 2u);
  EXPECT_EQ(answer.value[0], (Json{{"limitReached", false}}));
  EXPECT_EQ(answer.value[1]["name"], "two.log");

  // Here the filter keys are missing altogether, which must work as well. The folder and its two
  // files match, so a maximum of 1 leaves some out: the answer is the header and one entry, with
  // the limit reached.
  const auto cut = harness.call("search_files", Json{{"path", scratch.root()}, {"query", ""}, {"maxResults", 1}});
  ASSERT_TRUE(cut.ok) << cut.error;
  ASSERT_EQ(cut.value.size(), 2u);
  EXPECT_EQ(cut.value[0], (Json{{"limitReached", true}}));
}

TEST_F(FileSystemCommands, SmallAnswers) {
  scratch.write("sub/f", "12345");
  struct Case {
    const char* name;
    Json args;
    Json expected;
  };
  // The icon type ignores case, as "TSX" and "Woff2" show. The root has no parent and answers
  // null. For conflicts only the last part of a source counts: "/x/sub" clashes because the
  // destination holds a "sub".
  const Case cases[] = {
      {"calculate_dir_size", {{"path", scratch.root()}}, 5},
      {"get_file_icon_type", {{"extension", "TSX"}}, "code"},
      {"get_file_icon_type", {{"extension", ".txt"}}, "file"},
      {"get_file_icon_type", {{"extension", ""}}, "file"},
      {"get_file_icon_type", {{"extension", "Woff2"}}, "font"},
      {"get_parent_path", {{"path", "/"}}, nullptr},
      {"get_parent_path", {{"path", scratch.path("sub/f")}}, scratch.path("sub")},
      {"check_conflicts",
       {{"sources", Json::array({"/x/sub", "/y/none"})}, {"destination", scratch.root()}},
       Json::array({"sub"})},
  };
  for (const auto& c : cases) {
    const auto answer = harness.call(c.name, c.args);
    ASSERT_TRUE(answer.ok) << c.name << ": " << answer.error;
    // The arguments are printed too, as several cases share a command name.
    EXPECT_EQ(answer.value, c.expected) << c.name << " " << c.args.dump();
  }
}

// The steps build on each other: each one uses the paths the earlier ones left behind, so they
// cannot be reordered.
TEST_F(FileSystemCommands, ChangingCommandsAnswerPathsOrErrors) {
  auto folder = harness.call("create_folder", Json{{"path", scratch.root()}, {"name", "New"}});
  EXPECT_EQ(folder.value, scratch.path("New"));
  auto file = harness.call("create_file_cmd", Json{{"path", scratch.path("New")}, {"name", "a.rtf"}});
  EXPECT_EQ(file.value, scratch.path("New/a.rtf"));
  EXPECT_EQ(harness.call("create_file_cmd", Json{{"path", scratch.path("New")}, {"name", "a.rtf"}}).error,
            "File already exists");
  auto renamed = harness.call("rename_item", Json{{"oldPath", scratch.path("New/a.rtf")}, {"newName", "b.rtf"}});
  EXPECT_EQ(renamed.value, scratch.path("New/b.rtf"));
  // A new name must stay a single name. With "../" in it, a rename would move the file to another
  // folder.
  EXPECT_EQ(harness.call("rename_item", Json{{"oldPath", scratch.path("New/b.rtf")}, {"newName", "../b.rtf"}}).error,
            "Cannot rename: Invalid name: ../b.rtf");
  // Copying puts the folder itself into the destination, so the file is then at Copy/New/b.rtf,
  // where the move below picks it up.
  auto copied = harness.call("copy_items", Json{{"opId", "copy-1"},
                                                {"sources", Json::array({scratch.path("New")})},
                                                {"destination", scratch.make_folder("Copy")}});
  EXPECT_TRUE(copied.ok) << copied.error;
  EXPECT_TRUE(copied.value.is_null());
  auto moved = harness.call("move_items", Json{{"opId", "move-1"},
                                               {"sources", Json::array({scratch.path("Copy/New/b.rtf")})},
                                               {"destination", scratch.root()}});
  EXPECT_TRUE(moved.ok) << moved.error;
  // Removes the moved file and the original New, which still holds its own b.rtf, so a folder with
  // contents is deleted too.
  auto deleted = harness.call(
      "delete_items", Json{{"paths", Json::array({scratch.path("b.rtf"), scratch.path("New")})}, {"toTrash", false}});
  EXPECT_TRUE(deleted.ok) << deleted.error;
  EXPECT_TRUE(deleted.value.is_null());  // only the trash has handles to answer
  EXPECT_FALSE(test_support::exists_no_follow(scratch.path("New")));
  // There is no default for `toTrash`: without it the call is refused before anything is deleted.
  // The path given is the scratch folder itself, and the check below finds it still there.
  EXPECT_EQ(harness.call("delete_items", Json{{"paths", Json::array({scratch.root()})}}).error,
            "invalid args `toTrash` for command `delete_items`: command delete_items missing required key toTrash");
  EXPECT_TRUE(test_support::exists_no_follow(scratch.root()));
}

// A system call would cut a path at a NUL and reach another file: refused before the body runs.
TEST_F(FileSystemCommands, ANulInAPathOrNameIsRefusedAndNothingIsTouched) {
  // The names are chosen so that a cut path hits something real: "v/keep", a NUL and ".bak" would
  // become "v/keep", a different file from "v/keep.bak".
  const std::string keep = scratch.write("v/keep", "kept");
  const std::string backup = scratch.write("v/keep.bak", "kept too");
  const std::string folder = scratch.make_folder("v/jdir");
  const std::string v = scratch.path("v");
  // Adding the character '\0' to a std::string keeps it as part of the string, while a NUL inside
  // a plain literal would end the text there.
  const auto with_nul = [](const std::string& before, const std::string& after) { return before + '\0' + after; };
  struct Case {
    const char* name;
    Json args;
    const char* key;
  };
  // In the second case the first path is valid and the next is not. The whole call must be
  // refused, or the backup would already be gone when the bad path is reached.
  const Case cases[] = {
      {"delete_items", {{"paths", Json::array({with_nul(keep, ".bak")})}, {"toTrash", false}}, "paths"},
      {"delete_items", {{"paths", Json::array({backup, with_nul(keep, ".bak")})}, {"toTrash", true}}, "paths"},
      {"read_directory", {{"path", with_nul(folder, "/../../..")}, {"showHidden", true}}, "path"},
      {"rename_item", {{"oldPath", with_nul(keep, ".bak")}, {"newName", "other"}}, "oldPath"},
      {"rename_item", {{"oldPath", keep}, {"newName", with_nul("keep", ".txt")}}, "newName"},
      {"create_folder", {{"path", v}, {"name", with_nul("n", "")}}, "name"},
      {"copy_items",
       {{"opId", "copy-nul"}, {"sources", Json::array({with_nul(keep, ".bak")})}, {"destination", folder}},
       "sources"},
  };
  for (const Case& c : cases) {
    // As the page sends it: the NUL escaped, read back by the program's reader.
    const std::string sent = common::to_compact_json(c.args);
    // Makes sure the NUL really is in what is sent; without it the case would test an ordinary
    // path.
    ASSERT_NE(sent.find("\\u0000"), std::string::npos) << sent;
    auto args = common::parse_json(sent, SIZE_MAX);
    ASSERT_TRUE(args.has_value()) << args.error().text;
    const auto answer = harness.call(c.name, *args);
    EXPECT_FALSE(answer.ok) << sent;
    EXPECT_EQ(answer.error,
              std::string("invalid args `") + c.key + "` for command `" + c.name +
                  "`: invalid value: a string holding a NUL character, expected a path, a name or a handle, "
                  "which cannot hold one");
    // A refused call, too, is answered exactly once.
    EXPECT_EQ(answer.times, 1);
  }
  EXPECT_EQ(test_support::read_file(keep), "kept");
  EXPECT_EQ(test_support::read_file(backup), "kept too");
  EXPECT_TRUE(test_support::exists_no_follow(folder));
  // These three are what cut strings would have left behind: the copy of "keep" in jdir, the
  // folder "n", and "keep" renamed to "other".
  EXPECT_FALSE(test_support::exists_no_follow(scratch.path("v/jdir/keep")));
  EXPECT_FALSE(test_support::exists_no_follow(scratch.path("v/n")));
  EXPECT_FALSE(test_support::exists_no_follow(scratch.path("v/other")));
}

TEST_F(FileSystemCommands, APathThatIsNotUnicodeComesBackAsItWent) {
  // What of a name is not Unicode travels as lone surrogates: bytes here, UTF-16 units on Windows.
#ifdef _WIN32
  const std::string file = R"("C:\\old\\M\udc00ller\ud800\\a.txt")";
  const std::string folder = R"("C:\\old\\M\udc00ller\ud800")";
#else
  const std::string file = R"("/old/M\udcfcller\udcff/a.txt")";
  const std::string folder = R"("/old/M\udcfcller\udcff")";
#endif
  auto args = common::parse_json(R"({"path":)" + file + "}", SIZE_MAX);
  ASSERT_TRUE(args.has_value()) << args.error().text;
  const auto parent = harness.call("get_parent_path", *args);
  ASSERT_TRUE(parent.ok) << parent.error;
  // Compared as JSON text, so the lone surrogates must come out as the same escapes that went in.
  EXPECT_EQ(common::to_compact_json(parent.value), folder);
}

TEST_F(FileSystemCommands, PlacesAnswerLists) {
  const auto drives = harness.call("get_drives", Json::object());
  ASSERT_TRUE(drives.ok);
  EXPECT_EQ(drives.value[0]["path"], "/");
  const auto places = harness.call("get_quick_access", Json::object());
  ASSERT_TRUE(places.ok);
  // Which places exist depends on the machine, so only the shape of the answer is checked.
  EXPECT_TRUE(places.value.is_array());
}

}  // namespace
