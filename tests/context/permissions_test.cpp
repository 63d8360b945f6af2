/*
 * Checks which window may call which command, and the label patterns that such grants use. Each
 * table row is passed to check_command_access with a window label, a web-view label and whether
 * the page is the application's own; a refusal must carry an exact message. A second test runs the
 * commands the page relies on for both kinds of window, and the last one tries label_matches
 * alone. The tests keep no state, so rows can be added in any order.
 */
#include "context/permissions.h"

#include <gtest/gtest.h>

#include "context/label_glob.h"

namespace {

// One call and its expected outcome. The two labels are separate because a match on either is
// enough; from_app_origin is false for a page from elsewhere, which loses even what "main" is
// granted.
struct AccessCase {
  const char* identifier;
  const char* window;
  const char* webview;
  bool from_app_origin;
  bool allowed;
};

// Identifiers are compared exactly: a capital letter or a trailing space makes
// "plugin:window|close" a different command, which is refused. Names without the "plugin:" prefix
// pass even for the label "anything".
TEST(CommandAccess, FollowsTheTwoCapabilities) {
  const AccessCase cases[] = {
      // Program commands are outside the grant table, whatever the window.
      {"read_directory", "tab-ghost-1700000000000", "tab-ghost-1700000000000", true, true},
      {"check_unclean_exit", "anything", "anything", true, true},
      // The drag ghost has no plug-in commands.
      {"plugin:event|listen", "tab-ghost-1700000000000", "tab-ghost-1700000000000", true, false},
      {"plugin:window|set_position", "tab-ghost-1", "tab-ghost-1", true, false},
      // Only "main" may create a window; detached windows open theirs as web-view windows.
      {"plugin:window|create", "main", "main", true, true},
      {"plugin:window|create", "detached-1700000000000", "detached-1700000000000", true, false},
      {"plugin:webview|create_webview_window", "detached-1700000000000", "detached-1700000000000", true, true},
      {"plugin:webview|create_webview_window", "main", "main", true, true},
      // The pattern "detached-*": any run after the dash, including none.
      {"plugin:window|start_dragging", "detached-", "detached-", true, true},
      {"plugin:window|start_dragging", "detached-x y", "detached-x y", true, true},
      // Whole label, case-sensitive.
      {"plugin:window|minimize", "Main", "Main", true, false},
      {"plugin:window|minimize", "mainx", "mainx", true, false},
      {"plugin:window|minimize", "xmain", "xmain", true, false},
      {"plugin:window|minimize", "Detached-1", "Detached-1", true, false},
      {"plugin:window|minimize", "detached", "detached", true, false},
      {"plugin:window|minimize", "", "", true, false},
      // Either the window or the web-view label may match.
      {"plugin:window|close", "tab-ghost-1", "main", true, true},
      {"plugin:window|close", "main", "tab-ghost-1", true, true},
      // Grants are for the application's own pages only.
      {"plugin:window|close", "main", "main", false, false},
      // Identifiers outside the table, also near misses of granted ones.
      {"plugin:clipboard-manager|write_image", "main", "main", true, false},
      {"plugin:window|Close", "main", "main", true, false},
      {"plugin:window|close ", "main", "main", true, false},
      {"plugin:", "main", "main", true, false},
      {"plugin:unknown|thing", "main", "main", true, false},
  };
  for (const auto& c : cases) {
    const auto result = context::check_command_access(c.identifier, c.window, c.webview, c.from_app_origin);
    EXPECT_EQ(result.has_value(), c.allowed) << c.identifier << " from " << c.window << "/" << c.webview;
    // The error is read only when the call was refused as expected; asking a successful result for
    // its error would be undefined, and the mismatch is already reported above.
    if (!c.allowed && !result) {
      EXPECT_EQ(result.error().text, std::string("Command ") + c.identifier + " not allowed by ACL");
    }
  }
}

// Both labels must be granted each of these, so a command dropped from one capability fails here
// with its name and label. Window creation is left out, as the two kinds differ there.
TEST(CommandAccess, GrantsWhatThePageCallsToBothKindsOfWindow) {
  for (const char* identifier : {"plugin:event|listen", "plugin:event|unlisten", "plugin:window|start_dragging",
                                 "plugin:window|toggle_maximize", "plugin:window|minimize", "plugin:window|close",
                                 "plugin:window|show", "plugin:window|hide", "plugin:window|set_position",
                                 "plugin:dialog|open", "plugin:dialog|message", "plugin:clipboard-manager|write_text",
                                 "plugin:fs|watch", "plugin:resources|close", "plugin:app|shell_version"}) {
    for (const char* label : {"main", "detached-1700000000000"}) {
      EXPECT_TRUE(context::check_command_access(identifier, label, label, true)) << identifier << " in " << label;
    }
  }
}

// A star stands for any run, also an empty one, while "?" is an ordinary character. "a*b" against
// "abab" needs care: stopping at the first "b" leaves "ab" over, so the star has to stretch over
// "ba" for the pattern to reach the end. An empty pattern matches only an empty label.
TEST(LabelGlob, MatchesWholeLabelsWithStars) {
  const struct {
    const char* pattern;
    const char* label;
    bool matches;
  } cases[] = {
      {"*", "", true},          {"*", "anything", true}, {"main", "main", true},
      {"main", "main ", false}, {"a*b*c", "abc", true},  {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false}, {"a*b", "abab", true},   {"*-*", "detached-", true},
      {"**", "x", true},        {"?", "x", false},       {"", "", true},
      {"", "x", false},         {"x*", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(context::label_matches(c.pattern, c.label), c.matches) << c.pattern << " ~ " << c.label;
  }
}

}  // namespace
