// Which texts are opened and how, the refusals, and the desktop opener's failure: the desktop
// is emptied of registered programs, so that nothing is really started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "fs_services/system_open.h"
#include "fs_services/viewing_fixture.h"

namespace {

using fs_services::Opening;

// Points every place the desktop keeps its program registrations at one empty folder, before
// the desktop library first looks.
void empty_the_desktop() {
  static const bool done = [] {
    static test_support::ScratchFolder empty;
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
      setenv(name, empty.root().c_str(), 1);
    }
    setenv("GIO_USE_VFS", "local", 1);
    unsetenv("GTK_USE_PORTAL");
    return true;
  }();
  (void)done;
}

class SystemOpenTest : public test_support::ViewingCommandsTest {
 protected:
  void SetUp() override { empty_the_desktop(); }
};

TEST_F(SystemOpenTest, WebAddressesAndExistingItemsAreOpened) {
  const std::pair<std::string, Opening> cases[] = {
      {"https://example.com/page?q=1", Opening::WebAddress},  {"http://example.com", Opening::WebAddress},
      {"HTTPS://EXAMPLE.COM/", Opening::WebAddress},          {scratch.write("a.txt", "x"), Opening::ExistingItem},
      {scratch.make_folder("folder"), Opening::ExistingItem},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const auto opening = fs_services::choose_opening(text);
    ASSERT_TRUE(opening.has_value()) << opening.error().text;
    EXPECT_EQ(*opening, expected);
  }
}

TEST_F(SystemOpenTest, OtherTextsAreRefused) {
  for (const std::string& text :
       {scratch.path("missing.txt"), std::string("file:///etc/hostname"), std::string("javascript:alert(1)"),
        std::string("mailto:a@example.com"), std::string("ftp://example.com/"), std::string("httpx://example.com"),
        std::string("--help"), std::string()}) {
    SCOPED_TRACE(text);
    const auto answer = harness.call("open_in_system", Json{{"path", text}});
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, "Cannot open: No such file or directory (os error 2)");
  }
}

TEST_F(SystemOpenTest, OpenerFailureIsReported) {
  // With no program registered for anything, the hand-off itself fails.
  for (const std::string& text : {std::string("https://example.invalid/"), scratch.write("a.txt", "x")}) {
    SCOPED_TRACE(text);
    const auto answer = harness.call("open_in_system", Json{{"path", text}});
    ASSERT_FALSE(answer.ok);
    EXPECT_TRUE(answer.error.starts_with("Cannot open: ")) << answer.error;
    EXPECT_NE(answer.error, "Cannot open: No such file or directory (os error 2)");
  }
}

TEST_F(SystemOpenTest, ChooserNeedsADisplay) {
  // This process never opened a display.
  const auto answer = harness.call("open_with", Json{{"path", scratch.write("a.txt", "x")}});
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "Cannot open 'Open with': no display to show the chooser on");
}

}  // namespace
