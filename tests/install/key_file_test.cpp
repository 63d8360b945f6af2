// Key-file edits touch only their own lines; Exec quoting reads back what it wrote.
#include <gtest/gtest.h>

#include "install/key_file.h"

namespace {

using install::KeyFile;

TEST(KeyFileTest, EditsKeepEverythingElse) {
  KeyFile file("# comment\n[A]\nx=1\n\n[B]\ny = 2\n");
  EXPECT_EQ(file.get("B", "y"), "2");
  EXPECT_EQ(file.get("A", "y"), std::nullopt);
  file.set("A", "z", "3");
  file.set("B", "y", "4");
  file.set("C", "w", "5");
  // A new group is one header line more, and nothing else: no blank line before it.
  EXPECT_EQ(file.text(), "# comment\n[A]\nx=1\nz=3\n\n[B]\ny=4\n[C]\nw=5\n");
  EXPECT_TRUE(file.remove("A", "x"));
  EXPECT_FALSE(file.remove("A", "x"));
  EXPECT_EQ(file.text(), "# comment\n[A]\nz=3\n\n[B]\ny=4\n[C]\nw=5\n");
}

TEST(KeyFileTest, ExecArgumentsReadBackAsWritten) {
  for (const std::string path :
       {"/opt/plain/fm", "/opt/with space/fm", "/o\"q`$\\/fm", "/100%/fm", "/a'b/fm", "~/fm"}) {
    const std::string exec = install::quote_exec_argument(path) + " %f";
    // The line on disk is a string value, escaped once more.
    const auto back = install::split_exec(install::unescape_value(install::escape_value(exec)));
    ASSERT_TRUE(back) << path;
    EXPECT_EQ(*back, (std::vector<std::string>{path, "%f"})) << path;
  }
  // Quotes only where a reserved character needs them: xdg-open's generic mode runs the first
  // word as it stands.
  const std::pair<std::string, std::string> written[] = {
      {"/opt/plain/fm", "/opt/plain/fm"},
      {"/opt/100%/fm", "/opt/100%%/fm"},
      {"/opt/with space/fm", "\"/opt/with space/fm\""},
      {"/opt/a$b/fm", "\"/opt/a\\$b/fm\""},
      {"", "\"\""},
  };
  for (const auto& [path, exec] : written) EXPECT_EQ(install::quote_exec_argument(path), exec) << path;
  EXPECT_EQ(install::split_exec("\"open"), std::nullopt);
  EXPECT_EQ(*install::split_exec("  a  b\t"), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
