// The icon variants: the window's picture, and the icon of our own launchers only.
#include <gtest/gtest.h>

#include <filesystem>

#include "fs_services/scoped_env.h"
#include "host/fresh_home.h"
#include "install/app_icon.h"
#include "install/commands.h"
#include "install/key_file.h"
#include "support/command_harness.h"

namespace {

namespace fs = std::filesystem;
using host_test::read_bytes;
using host_test::write_bytes;

// PNG width and height from the IHDR chunk.
std::pair<int, int> png_size(std::span<const std::uint8_t> png) {
  // PNG stores these numbers big-endian, so the first byte is the highest. 512 is stored as 00 00
  // 02 00 and comes out as 2 << 8. Nothing checks the length: the picture must hold at least 24
  // bytes.
  auto at = [&](std::size_t i) { return (png[i] << 24) | (png[i + 1] << 16) | (png[i + 2] << 8) | png[i + 3]; };
  // Eight signature bytes, four of chunk length and four of chunk type come before the width at
  // 16; the height follows at 20.
  return {at(16), at(20)};
}

TEST(AppIconTest, VariantsAreComparedExactly) {
  using install::IconVariant;
  // Only the two exact folder texts pick a folder icon. Other case, a trailing space or an empty
  // text falls back to the mascot instead of failing.
  const std::pair<const char*, IconVariant> cases[] = {
      {"folder", IconVariant::Folder},  {"folder-mascot", IconVariant::FolderMascot},
      {"mascot", IconVariant::Mascot},  {"Folder", IconVariant::Mascot},
      {"FOLDER", IconVariant::Mascot},  {"", IconVariant::Mascot},
      {"folder ", IconVariant::Mascot},
  };
  for (const auto& [text, variant] : cases) EXPECT_EQ(install::choose_variant(text), variant) << text;
  EXPECT_EQ(png_size(install::window_image(IconVariant::Mascot)), std::make_pair(512, 512));
  EXPECT_EQ(png_size(install::window_image(IconVariant::Folder)), std::make_pair(256, 256));
  EXPECT_EQ(png_size(install::window_image(IconVariant::FolderMascot)), std::make_pair(256, 256));
}

TEST(AppIconTest, ShortcutNamesOfTheProgram) {
  // Case is ignored, and either word of the program's name is enough, with other words beside it
  // too.
  for (const char* name :
       {"Zemrath Tovimark.LNK", "tovimark.lnk", "Zemrath.lnk", "Tovimark notes.lnk", "ZEMRATH.Lnk"}) {
    EXPECT_TRUE(install::names_our_shortcut(name)) << name;
  }
  // The extension has to come last and the name has to hold one of the words, so ".lnk" alone and
  // "Tovimark" without an extension both fail.
  for (const char* name : {"zemrath.lnk.bak", "Zemrath Tovimark.url", "Notepad.lnk", "Tovimark", ".lnk", ""}) {
    EXPECT_FALSE(install::names_our_shortcut(name)) << name;
  }
}

class LauncherIconTest : public ::testing::Test {
 protected:
  // The members declared further down are already initialised when this body runs, so `icons` can
  // be used here.
  LauncherIconTest() {
    // The icon files beside this test program, as an installation puts them beside ours.
    fs::create_directories(icons);
    for (const char* name : {"app-icon-mascot.png", "app-icon-folder.png", "app-icon-folder-mascot.png"}) {
      write_bytes(icons / name, "png");
    }
  }
  // The icons folder lies beside the test program and not under the fresh home, so it has to be
  // removed here or it would stay after the run.
  ~LauncherIconTest() override { fs::remove_all(icons); }

  std::string launcher(const fs::path& path, const std::string& exec) {
    // `exec` goes in as given, so a path that needs quoting must come already quoted and escaped.
    // "Icon=old" is the mark by which the tests tell an untouched launcher.
    write_bytes(path, "[Desktop Entry]\nName=x\nExec=" + exec + "\nIcon=old\n");
    return path;
  }
  std::optional<std::string> icon_of(const fs::path& path) {
    return install::KeyFile(read_bytes(path)).get("Desktop Entry", "Icon");
  }

  // Has to stay the first member: the initialisers of `data_home`, `apps` and `desktop` below call
  // home.root().
  host_test::FreshHome home;
  test_support::ScopedEnv data_home{"XDG_DATA_HOME", (home.root() / "data").c_str()};
  fs::path exe = fs::read_symlink("/proc/self/exe");
  fs::path icons = exe.parent_path() / "icons";
  fs::path apps = home.root() / "data" / "applications";
  fs::path desktop = home.root() / "home" / "Desktop";
  test_support::CommandHarness harness{test_support::table_of(install::add_install_commands)};
};

TEST_F(LauncherIconTest, OnlyLaunchersThatStartThisProgramChange) {
  // Two layers in this order: first the quoting of an Exec argument, then the escaping of a key
  // file value. A reader undoes them in reverse.
  const std::string quoted = install::escape_value(install::quote_exec_argument(exe.string()));
  launcher(apps / "ours.desktop", quoted + " %f");
  launcher(desktop / "ours-on-desktop.desktop", exe.string());
  launcher(apps / "zemrath-tovimark-notes.desktop", "/usr/bin/notes %f");  // a name is not enough
  launcher(apps / "sub" / "ours-deeper.desktop", exe.string());            // not listed flat
  launcher(apps / "ours.desktop.bak", exe.string());
  // Set before the command runs, so that the check below can tell whether rewriting the file kept
  // the executable bits.
  fs::permissions(desktop / "ours-on-desktop.desktop", fs::perms(0755));
  auto window = harness.shell.add_window("main");

  auto answer = harness.call("set_app_icon", Json{{"variant", "folder"}});
  ASSERT_TRUE(answer.ok) << answer.error;
  // Only the number of bytes is compared, not the picture itself.
  EXPECT_EQ(window->icon_bytes, install::window_image(install::IconVariant::Folder).size());
  const std::string folder_icon = (icons / "app-icon-folder.png").string();
  EXPECT_EQ(icon_of(apps / "ours.desktop"), folder_icon);
  EXPECT_EQ(icon_of(desktop / "ours-on-desktop.desktop"), folder_icon);
  EXPECT_EQ(fs::status(desktop / "ours-on-desktop.desktop").permissions(), fs::perms(0755)) << "trust bit kept";
  EXPECT_EQ(icon_of(apps / "zemrath-tovimark-notes.desktop"), "old");
  EXPECT_EQ(icon_of(apps / "sub" / "ours-deeper.desktop"), "old");
  EXPECT_EQ(icon_of(apps / "ours.desktop.bak"), "old");

  // An unknown variant is no error and gives the mascot. This second change also shows that a
  // launcher is still recognised as ours after its icon was replaced once.
  ASSERT_TRUE(harness.call("set_app_icon", Json{{"variant", "anything"}}).ok);
  EXPECT_EQ(icon_of(apps / "ours.desktop"), (icons / "app-icon-mascot.png").string());
  EXPECT_EQ(window->icon_bytes, install::window_image(install::IconVariant::Mascot).size());
}

TEST_F(LauncherIconTest, WithoutTheIconFileOnlyTheWindowChanges) {
  // The window's picture does not depend on this file. The launcher keeps its old icon, as the new
  // path would point to nothing, and the call still succeeds.
  fs::remove(icons / "app-icon-folder-mascot.png");
  launcher(apps / "ours.desktop", exe.string());
  auto window = harness.shell.add_window("main");
  ASSERT_TRUE(harness.call("set_app_icon", Json{{"variant", "folder-mascot"}}).ok);
  EXPECT_EQ(window->icon_bytes, install::window_image(install::IconVariant::FolderMascot).size());
  EXPECT_EQ(icon_of(apps / "ours.desktop"), "old");
}

}  // namespace
