// Arguments reach a started program exactly: our command line, split by CommandLineToArgvW in
// the child (its own_arguments), gives back the list we passed. Start failures are reported.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include "child_role.h"
#include "platform/process.h"
#include "platform/process_arguments.h"
#include "common/windows_command_line.h"

namespace {

using platform::win32::to_utf8;
using platform::win32::to_wide;

constexpr const wchar_t* kEchoVariable = L"FM_ECHO_ARGUMENTS";

// The child: prints each argument after its own program path in brackets, one a line.
const bool child_ran = win32_test::run_child_role(kEchoVariable, [](const std::string& exit_code) {
  const auto arguments = platform::process::own_arguments();
  for (std::size_t i = 1; i < arguments.size(); ++i) std::printf("[%s]\n", arguments[i].c_str());
  std::fflush(stdout);
  return std::stoi(exit_code);
});

const std::vector<std::string> kTrickyArguments = {
    "plain", "with space", "quote\"inside", "trail\\", "C:\\dir with space\\", "", "é中😀", "a\\\\\"b", "\\\\server\\share",
    "a\tb", "say \"hi\"", "/x", "{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}", "C:\\Users\\Ann Lee\\Temp\\setup.msi", "PURGEDATA=1",
};

TEST(ProcessWin, CommandLineSplitsBackIntoTheArguments) {
  const auto line = windows_command_line::command_line("C:\\Program Files\\program.exe", kTrickyArguments);
  ASSERT_TRUE(line);
  std::vector<std::wstring> wide = {L"C:\\Program Files\\program.exe"};
  for (const auto& argument : kTrickyArguments) wide.push_back(to_wide(argument));
  int count = 0;
  wchar_t** split = CommandLineToArgvW(to_wide(*line).c_str(), &count);
  ASSERT_NE(split, nullptr);
  std::vector<std::wstring> back(split, split + count);
  LocalFree(split);
  EXPECT_EQ(back, wide);
}

TEST(ProcessWin, ChildSeesExactlyTheArgumentsAndItsExitCodeComesBack) {
  SetEnvironmentVariableW(kEchoVariable, L"7");
  std::vector<std::string> argv = {to_utf8(win32_test::own_program())};
  argv.insert(argv.end(), kTrickyArguments.begin(), kTrickyArguments.end());
  const auto finished = platform::process::run_and_wait(argv);
  SetEnvironmentVariableW(kEchoVariable, nullptr);
  ASSERT_TRUE(finished) << finished.error();
  std::string expected;
  for (const auto& argument : kTrickyArguments) expected += "[" + argument + "]\n";
  std::string output = finished->output;
  std::erase(output, '\r');
  EXPECT_EQ(output, expected);
  EXPECT_EQ(finished->exit_code, 7);
}

TEST(ProcessWin, StartFailuresAreReported) {
  const auto missing = platform::process::run_and_wait({"C:\\no\\such\\program.exe"});
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().ends_with("(os error 3)")) << missing.error();
  EXPECT_FALSE(platform::process::spawn_detached({"no-such-program-anywhere"}));
  EXPECT_FALSE(platform::process::spawn_detached({}));
}

TEST(ProcessWin, FindsProgramsOnThePath) {
  const std::string found = platform::process::find_on_path("cmd");
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(found.ends_with("cmd.exe")) << found;
  EXPECT_EQ(platform::process::find_on_path("no-such-program-anywhere"), "");
}

}  // namespace
