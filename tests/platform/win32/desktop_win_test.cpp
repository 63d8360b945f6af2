// ShellExecuteExW's failures reach the caller with the system's text instead of a message box:
// missing files and folders, and a file type no program is registered for.
#include <gtest/gtest.h>

#include "platform/desktop.h"
#include "win32_scratch.h"

namespace {

TEST(DesktopWin, FailuresAreReportedWithTheSystemsText) {
  const win32_test::Scratch scratch;
  const std::string unknown_type = scratch.write("data.nosuchtype-fm", "x");
  struct Case {
    const char* what;
    Result<void> outcome;
    const char* code;
  };
  const Case cases[] = {
      {"missing file", platform::desktop::open_item(scratch.path("absent.txt")), "(os error 2)"},
      {"missing folder", platform::desktop::open_item(scratch.path("absent\\a.txt")), "(os error 3)"},
      {"open with, missing", platform::desktop::open_with_chooser(scratch.path("absent.txt")), "(os error 2)"},
      {"folder view, missing", platform::desktop::open_folder(scratch.path("absent")), "(os error 2)"},
      {"folder view of a file", platform::desktop::open_folder(unknown_type), "(os error 267)"},
      {"reveal, missing", platform::desktop::show_item_in_folder(scratch.path("absent.txt")), "(os error 2)"},
      {"no program for the type", platform::desktop::open_item(unknown_type), "(os error"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.outcome) << c.what;
    EXPECT_NE(c.outcome.error().text.find(c.code), std::string::npos) << c.what << ": " << c.outcome.error().text;
  }
}

}  // namespace
