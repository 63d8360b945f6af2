// Which addresses are the application's own (only those pages are shown and reach commands),
// and how a window's url becomes the address it loads.
#include "shell/app_origin.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AppOrigin, OnlyTheOriginAndPathsUnderItAreTheApplications) {
  const struct {
    const char* uri;
    bool own;
  } cases[] = {
      {"app://localhost", true},
      {"app://localhost/", true},
      {"app://localhost/index.html?tab=2", true},
      {"app://localhost.example.com/index.html", false},
      {"app://localhostx", false},
      {"app://other/index.html", false},
      {"https://localhost/index.html", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::is_app_address(c.uri), c.own) << c.uri;
}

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
