// The shell integrations on this desktop: the folder entry, the folder default in
// mimeapps.list with the previous default given back, and the status read back from disk.
#include <gtest/gtest.h>

#include "fs_services/scoped_env.h"
#include "host/fresh_home.h"
#include "install/commands.h"
#include "install/desktop_integration.h"
#include "install/key_file.h"
#include "support/command_harness.h"

namespace {

namespace desktop = install::desktop;
using host_test::read_bytes;
using host_test::write_bytes;

class DesktopIntegrationTest : public ::testing::Test {
 protected:
  // The window is there before any command is called through the harness.
  DesktopIntegrationTest() { harness.shell.add_window("main"); }

  test_support::Answer set(const std::string& feature, bool enable) {
    return harness.call("set_win_integration", Json{{"feature", feature}, {"enable", enable}});
  }
  Json status() {
    auto answer = harness.call("get_win_integration", Json::object());
    EXPECT_TRUE(answer.ok) << answer.error;
    return answer.value;
  }
  void expect_status(bool context_menu, bool default_handler) {
    // The whole answer is compared as text, so an additional key would fail too. Win+E is expected
    // off in every state.
    EXPECT_EQ(status().dump(),
              Json({{"context_menu", context_menu}, {"default_handler", default_handler}, {"win_e", false}}).dump());
  }
  // Reads the list from disk anew at each call, so it sees what the command wrote. The result is
  // nullopt when the group has no such key.
  std::optional<std::string> folder_default() const {
    return install::KeyFile(read_bytes(mimeapps)).get("Default Applications", "inode/directory");
  }

  // Comes first because the paths and variables below are built from its root.
  host_test::FreshHome home;
  test_support::ScopedEnv data_home{"XDG_DATA_HOME", (home.root() / "data").c_str()};
  // With no current desktop set, no desktop's own list comes before mimeapps.list. Tests that need
  // one set the variable again in their own scope.
  test_support::ScopedEnv desktops{"XDG_CURRENT_DESKTOP", nullptr};
  // The system's lists, away from this computer's own.
  std::filesystem::path system_config = home.root() / "etc" / "xdg";
  std::filesystem::path system_data = home.root() / "share";
  test_support::ScopedEnv config_dirs{"XDG_CONFIG_DIRS", system_config.c_str()};
  test_support::ScopedEnv data_dirs{"XDG_DATA_DIRS", system_data.c_str()};
  test_support::CommandHarness harness{test_support::table_of(install::add_install_commands)};
  // The file name of the entry is also the id that mimeapps.list names as handler, so both sides
  // use the same constant.
  std::filesystem::path entry = home.root() / "data" / "applications" / desktop::kFolderEntryId;
  std::filesystem::path mimeapps = home.root() / "config" / "mimeapps.list";
};

TEST_F(DesktopIntegrationTest, NothingInPlaceReadsAllOff) {
  expect_status(false, false);
  // The helper builds its expectation with the same Json type, so this literal pins the exact
  // text, key order included.
  EXPECT_EQ(status().dump(), R"({"context_menu":false,"default_handler":false,"win_e":false})");
}

TEST_F(DesktopIntegrationTest, FolderEntryHandlesFoldersAndStartsThisProgram) {
  ASSERT_TRUE(set("context_menu", true).ok);
  const install::KeyFile written(read_bytes(entry));
  EXPECT_EQ(written.get("Desktop Entry", "MimeType"), "inode/directory;");
  // The reverse of writing: the key file escapes are undone first, and only then is the command
  // line split into arguments.
  const auto exec = install::split_exec(install::unescape_value(*written.get("Desktop Entry", "Exec")));
  ASSERT_TRUE(exec);
  // Has to stop the test on failure, since both elements are read next.
  ASSERT_EQ(exec->size(), 2u);
  EXPECT_EQ(exec->at(0), std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(exec->at(1), "%f");
  expect_status(true, false);
  EXPECT_FALSE(std::filesystem::exists(mimeapps)) << "the menu entry alone sets no default";
}

TEST_F(DesktopIntegrationTest, RewritingTheEntryKeepsWhatOthersAdded) {
  // An entry from before, with a stale name and a key that this program does not write.
  write_bytes(entry, "[Desktop Entry]\nName=old\nX-Other=kept\n");
  ASSERT_TRUE(set("context_menu", true).ok);
  // The second call rewrites the program's own output, which must not lose the foreign key either.
  ASSERT_TRUE(set("context_menu", true).ok);
  const install::KeyFile written(read_bytes(entry));
  EXPECT_EQ(written.get("Desktop Entry", "X-Other"), "kept");
  EXPECT_EQ(written.get("Desktop Entry", "Name"), "Zemrath Tovimark");
}

TEST_F(DesktopIntegrationTest, DefaultHandlerPutsTheEntryFirstAndGivesThePreviousDefaultBack) {
  const std::string before =
      "# mine\n[Default Applications]\ntext/plain=gedit.desktop;\n"
      "inode/directory=org.gnome.Nautilus.desktop;thunar.desktop;\n\n[Added Associations]\n";
  write_bytes(mimeapps, before);
  ASSERT_TRUE(set("default_handler", true).ok);
  // While ours is on, the value holds our id alone; the two earlier handlers are not kept behind
  // it in the list.
  EXPECT_EQ(folder_default(), std::string(desktop::kFolderEntryId) + ";");
  // Only the default was asked for, yet the menu entry is on as well: the default needs the entry
  // file that it names.
  expect_status(true, true);
  // The second call must not take our own id for the previous default, or turning it off below
  // could not give Nautilus and Thunar back.
  ASSERT_TRUE(set("default_handler", true).ok) << "twice is once";

  ASSERT_TRUE(set("default_handler", false).ok);
  // Compares the whole file, so the comment, the other type's line and the blank line have to
  // survive too.
  EXPECT_EQ(read_bytes(mimeapps), before);
  expect_status(true, false);
}

TEST_F(DesktopIntegrationTest, TurningTheMenuEntryOffTakesTheDefaultFirst) {
  ASSERT_TRUE(set("default_handler", true).ok);
  // Only the entry is turned off here, but the default goes with it; otherwise the list would name
  // an entry file that is gone.
  ASSERT_TRUE(set("context_menu", false).ok);
  expect_status(false, false);
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_EQ(folder_default(), std::nullopt) << "there was no default before";
}

TEST_F(DesktopIntegrationTest, AnotherProgramsLaterChoiceIsNeverUndone) {
  ASSERT_TRUE(set("default_handler", true).ok);
  // Stands for another program that picks its own folder handler while ours is on.
  install::KeyFile changed(read_bytes(mimeapps));
  changed.set("Default Applications", "inode/directory", "nemo.desktop;");
  write_bytes(mimeapps, changed.text());
  expect_status(true, false);
  // Both calls succeed although the default is no longer ours, and neither may touch the line that
  // now names nemo.
  ASSERT_TRUE(set("default_handler", false).ok);
  ASSERT_TRUE(set("context_menu", false).ok);
  EXPECT_EQ(folder_default(), "nemo.desktop;");
}

// The default goes into the list that decides it in the desktop's lookup, whatever that list's
// line breaks, and turning it off gives back the bytes that were there (or no file).
TEST_F(DesktopIntegrationTest, DefaultIsWrittenWhereItWinsAndTakenBackByteForByte) {
  const std::string ours = std::string("inode/directory=") + desktop::kFolderEntryId + ";";
  const std::string nautilus = "[Default Applications]\ninode/directory=org.gnome.Nautilus.desktop;\n";
  struct Case {
    const char* label;
    const char* desktops;  // XDG_CURRENT_DESKTOP
    std::string list;      // the user's list that gets the default
    // No value means that the list does not exist before the call.
    std::optional<std::string> before;
    // The exact bytes after enabling. Added text takes over the list's line breaks, and a missing
    // final break stays missing: "text/plain=b;" becomes "text/plain=b;\n" plus our line without a
    // break.
    std::string enabled;
  } cases[] = {
      {"the desktop's own list names another", "ubuntu:GNOME", "gnome-mimeapps.list", nautilus,
       "[Default Applications]\n" + ours + "\n"},
      {"the first desktop's list comes first", "ubuntu:GNOME", "ubuntu-mimeapps.list",
       "[Default Applications]\r\ninode/directory=nemo.desktop;\r\n", "[Default Applications]\r\n" + ours + "\r\n"},
      {"a CRLF line replaced", nullptr, "mimeapps.list",
       "[Default Applications]\r\ninode/directory=a.desktop;\r\ntext/plain=b;\r\n",
       "[Default Applications]\r\n" + ours + "\r\ntext/plain=b;\r\n"},
      {"a CRLF line added", nullptr, "mimeapps.list", "[Default Applications]\r\ntext/plain=b;\r\n",
       "[Default Applications]\r\ntext/plain=b;\r\n" + ours + "\r\n"},
      {"no final line break", nullptr, "mimeapps.list", "[Default Applications]\ntext/plain=b;",
       "[Default Applications]\ntext/plain=b;\n" + ours},
      {"the group added", nullptr, "mimeapps.list", "[Added Associations]\nx/y=z;\n",
       "[Added Associations]\nx/y=z;\n[Default Applications]\n" + ours + "\n"},
      {"the group added to CRLF without a final break", nullptr, "mimeapps.list", "[Added Associations]\r\nx/y=z;",
       "[Added Associations]\r\nx/y=z;\r\n[Default Applications]\r\n" + ours},
      {"the user's empty group stays", nullptr, "mimeapps.list", "[Default Applications]\n",
       "[Default Applications]\n" + ours + "\n"},
      {"no list at all", "GNOME", "mimeapps.list", std::nullopt, "[Default Applications]\n" + ours + "\n"},
  };
  const auto config = home.root() / "config";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Replaces the fixture's setting for this case only; the end of the loop body puts it back.
    test_support::ScopedEnv current{"XDG_CURRENT_DESKTOP", c.desktops};
    // Lists of the case before would change the lookup and the count below. The entry under the
    // data folder is not cleared and carries over from case to case.
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config);
    if (c.before) write_bytes(config / c.list, *c.before);
    // The system's lists name another handler too; the user's come first.
    write_bytes(system_config / "gnome-mimeapps.list", nautilus);
    write_bytes(system_data / "applications" / "mimeapps.list", nautilus);

    ASSERT_TRUE(set("default_handler", true).ok);
    EXPECT_EQ(read_bytes(config / c.list), c.enabled);
    expect_status(true, true);
    // Counts all that lies in the config folder except the one name skipped below. The case
    // without a list ends at one too, as the call creates it.
    std::size_t lists = 0;
    for (const auto& file : std::filesystem::directory_iterator(config))
      lists += file.path().filename() != "velmora-labs";
    EXPECT_EQ(lists, 1u) << "no other list is written";

    ASSERT_TRUE(set("default_handler", false).ok);
    if (c.before) {
      EXPECT_EQ(read_bytes(config / c.list), *c.before);
    } else {
      // A list that the call created is removed again and not left empty, while a list that held
      // only the bare group header before gets that header back.
      EXPECT_FALSE(std::filesystem::exists(config / c.list));
    }
    expect_status(true, false);
    // The entry keeps no note of the list once the default is given back; a leftover would reach
    // the next case.
    EXPECT_EQ(install::KeyFile(read_bytes(entry)).get("Desktop Entry", "X-Folder-Handler-List"), std::nullopt);
  }
}

// A list that would decide but cannot be read whole (here far too large) is named, and
// neither it nor any other list is written.
TEST_F(DesktopIntegrationTest, ListTooLargeToReadIsNamedAndLeftAlone) {
  // Makes gnome-mimeapps.list decide before mimeapps.list, so the program cannot pass over it
  // without risking a default that has no effect.
  test_support::ScopedEnv gnome{"XDG_CURRENT_DESKTOP", "GNOME"};
  const auto huge = home.root() / "config" / "gnome-mimeapps.list";
  write_bytes(huge, "[Default Applications]\n");
  // Grows the file to 100 MiB, far above the 4 MiB limit, without writing that much data from
  // here.
  std::filesystem::resize_file(huge, std::uintmax_t{100} << 20);
  const auto answer = set("default_handler", true);
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error,
            "Cannot read " + huge.string() + ", which may decide the folder handler: the file is larger than 4 MiB");
  EXPECT_EQ(std::filesystem::file_size(huge), std::uintmax_t{100} << 20);
  EXPECT_FALSE(std::filesystem::exists(mimeapps));
  // The failed call still leaves the menu entry in place; only the default is missing.
  expect_status(true, false);
}

TEST_F(DesktopIntegrationTest, UnreadableListIsNotOverwritten) {
  // The path exists but cannot be read as a file, which must not be taken for a list that is
  // absent and may be created.
  std::filesystem::create_directories(mimeapps);  // a folder where the list should be
  const auto answer = set("default_handler", true);
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(std::filesystem::is_directory(mimeapps));
}

TEST_F(DesktopIntegrationTest, WinEHasNoEquivalentAndFeatureNamesAreExact) {
  auto win_e = set("win_e", true);
  EXPECT_FALSE(win_e.ok);
  EXPECT_EQ(win_e.error, desktop::kNoWinE);
  // Turning off what can never be on succeeds, as the wanted state already holds.
  EXPECT_TRUE(set("win_e", false).ok);
  for (const char* name : {"Context_menu", "context_menu ", "", "winE"}) {
    // Unlike win_e, an unknown name fails for both values, so a misspelt name is not silently
    // accepted when turning off.
    for (bool enable : {true, false}) {
      auto answer = set(name, enable);
      EXPECT_FALSE(answer.ok) << name;
      EXPECT_EQ(answer.error, "Unknown feature") << name;
    }
  }
  expect_status(false, false);
  // Neither the refused calls nor reading the status may create anything in the data folder.
  EXPECT_FALSE(std::filesystem::exists(home.root() / "data"));
}

}  // namespace
