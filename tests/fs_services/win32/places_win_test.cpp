// The sidebar's places in the Windows build answer through the dispatcher with the page's
// texts: drive letters as "Disk (C:)" / "C:\", and the known folders with their icon words.
#include <gtest/gtest.h>
#include <windows.h>

#include "fs_services/places.h"
#include "platform/known_folders.h"
#include "platform/win32/wide_text.h"
#include "support/command_harness.h"

namespace {

// Checks the two sidebar queries by the JSON they answer when called by name. Each test builds its
// own harness from a table that holds only get_drives and get_quick_access, calls one of them with
// an empty argument object and compares the value. The expected texts are literals, except the
// folder paths, which are asked of the platform at run time because they differ by machine and
// user.
void add_place_commands(dispatch::CommandTable& table) {
  using dispatch::ArgReader;
  using dispatch::Runs;
  table.add("get_drives", Runs::FileWork,
            [](ArgReader& a) { return a.answer([] { return fs_services::get_drives(); }); });
  table.add("get_quick_access", Runs::FileWork,
            [](ArgReader& a) { return a.answer([] { return fs_services::get_quick_access(); }); });
}

TEST(PlacesWin, DrivesAnswerAsThePageExpects) {
  test_support::CommandHarness harness(test_support::table_of(add_place_commands));
  const auto answer = harness.call("get_drives", Json::object());
  ASSERT_TRUE(answer.ok) << answer.error;
  ASSERT_TRUE(answer.value.is_array());
  bool has_c = false;
  for (const auto& drive : answer.value) {
    // The dumped object must begin with this text, so name has to be the first key as well as have
    // the right form.
    EXPECT_EQ(drive.dump().find("{\"name\":\"Disk ("), 0u) << drive.dump();
    // Compares the whole object, so a missing field, an additional one or a nonzero size counts as
    // no match.
    has_c = has_c || drive == Json{{"name", "Disk (C:)"},
                                   {"path", "C:\\"},
                                   {"total_space", 0},
                                   {"free_space", 0},
                                   {"drive_type", "local"}};
  }
  EXPECT_TRUE(has_c) << answer.value.dump();
}

TEST(PlacesWin, QuickAccessNamesTheKnownFolders) {
  // Removed from this process's environment, so that the list compared below cannot depend on its
  // value.
  SetEnvironmentVariableW(L"OneDrive", nullptr);
  test_support::CommandHarness harness(test_support::table_of(add_place_commands));
  const auto answer = harness.call("get_quick_access", Json::object());
  ASSERT_TRUE(answer.ok) << answer.error;
  using platform::known_folders::Folder;
  const std::pair<Folder, const char*> expected[] = {
      {Folder::Desktop, "desktop"}, {Folder::Downloads, "download"}, {Folder::Documents, "documents"},
      {Folder::Pictures, "images"}, {Folder::Videos, "video"},       {Folder::Music, "music"},
      {Folder::Profile, "home"},
  };
  // Stops here on a different length, because the loop and the check of entry 1 below index by
  // position.
  ASSERT_EQ(answer.value.size(), std::size(expected)) << answer.value.dump();
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(answer.value[i]["path"], *platform::known_folders::path_of(expected[i].first));
    EXPECT_EQ(answer.value[i]["icon"], expected[i].second);
  }
  // Entry 1 is Downloads in the table above, so this index has to follow if the rows are moved.
  EXPECT_EQ(answer.value[1]["name"], "Загрузки");
}

}  // namespace
