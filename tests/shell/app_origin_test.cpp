// Which addresses are the application's own (only those pages are shown and reach commands),
// and how a window's url becomes the address it loads.
#include "shell/app_origin.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Paths, queries and a bare origin with no trailing slash count as the application's own.
TEST(AppOrigin, OnlyTheOriginAndPathsUnderItAreTheApplications) {
  for (const char* own : {"app://localhost", "app://localhost/", "app://localhost/index.html?tab=2"}) {
    EXPECT_TRUE(shell::is_app_address(own)) << own;
  }
  // The first two addresses begin with the very characters of the origin, so a bare prefix
  // comparison would take them for the application's own. The https row has the right host but
  // another scheme, and an empty address is foreign too.
  for (const char* foreign : {"app://localhost.example.com/index.html", "app://localhostx", "app://other/index.html",
                              "https://localhost/index.html", "about:blank", ""}) {
    EXPECT_FALSE(shell::is_app_address(foreign)) << foreign;
  }
}

// The slashes before a page path don't add up: "//index.html" and "index.html" load the same
// address, and an empty path loads the origin with one slash.
TEST(AppOrigin, APagePathLoadsFromTheOriginAndAnAddressAsItIs) {
  const struct {
    const char* url;
    bool page_path;
    const char* loaded;
  } cases[] = {
      {"index.html", true, "app://localhost/index.html"},
      {"/index.html#/detached", true, "app://localhost/index.html#/detached"},
      {"//index.html", true, "app://localhost/index.html"},
      {"", true, "app://localhost/"},
      {"https://example.com/", false, "https://example.com/"},
      {"app://localhost/index.html", false, "app://localhost/index.html"},
      {"about:blank", false, "about:blank"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::is_app_page_path(c.url), c.page_path) << c.url;
    EXPECT_EQ(shell::page_uri_of(c.url), c.loaded) << c.url;
  }
}

}  // namespace
