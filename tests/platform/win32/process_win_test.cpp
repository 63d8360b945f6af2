// Arguments reach a started program exactly: our command line, split by CommandLineToArgvW in
// the child (its own_arguments), gives back the list we passed. A child inherits only its own
// handles. Start failures are reported.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <future>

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

constexpr const wchar_t* kHoldVariable = L"FM_HOLD_UNTIL_RELEASED";

// Named events between the test and a held child: it sets "<name>-started", then runs on until
// "<name>-released" is set.
struct HoldEvents {
  explicit HoldEvents(const std::string& name)
      : started(CreateEventW(nullptr, TRUE, FALSE, to_wide(name + "-started").c_str())),
        released(CreateEventW(nullptr, TRUE, FALSE, to_wide(name + "-released").c_str())) {}
  platform::win32::UniqueHandle started, released;
};

// The child: holds until released; the limit only keeps a broken test from leaving it behind.
const bool held_child_ran = win32_test::run_child_role(kHoldVariable, [](const std::string& name) {
  HoldEvents events(name);
  SetEvent(events.started.get());
  const bool released = WaitForSingleObject(events.released.get(), 120'000) == WAIT_OBJECT_0;
  std::printf("held\n");
  std::fflush(stdout);
  return released ? 0 : 1;
});

const std::vector<std::string> kTrickyArguments = {
    "plain",
    "with space",
    "quote\"inside",
    "trail\\",
    "C:\\dir with space\\",
    "",
    "é中😀",
    "a\\\\\"b",
    "\\\\server\\share",
    "a\tb",
    "say \"hi\"",
    "/x",
    "{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}",
    "C:\\Users\\Ann Lee\\Temp\\setup.msi",
    "PURGEDATA=1",
};

TEST(ProcessWin, CommandLineSplitsBackIntoTheArguments) {
  const auto line = common::windows_command_line::command_line("C:\\Program Files\\program.exe", kTrickyArguments);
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
  ASSERT_TRUE(finished) << finished.error().text;
  std::string expected;
  for (const auto& argument : kTrickyArguments) expected += "[" + argument + "]\n";
  std::string output = finished->output;
  std::erase(output, '\r');
  EXPECT_EQ(output, expected);
  EXPECT_EQ(finished->exit_code, 7);
}

// Two jobs starting at once: while one hands its pipe to its child, the pipe's end is
// inheritable, and a child that the other job starts at that moment must not take it along, or
// the first job's output would not end before that child does. Here the first job's pipe is
// made as run_and_wait makes it, and the second job's child is started while its end is
// inheritable and held running (it ends only when released, with code 0).
TEST(ProcessWin, AChildStartedMeanwhileDoesNotHoldAnotherJobsPipe) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inheritable, 0));
  platform::win32::UniqueHandle other_job_output(read_end);
  platform::win32::UniqueHandle other_job_child_end(write_end);

  const std::string name = "fm-process-test-" + std::to_string(GetCurrentProcessId());
  HoldEvents events(name);
  SetEnvironmentVariableW(kHoldVariable, to_wide(name).c_str());
  auto held = std::async(std::launch::async,
                         [] { return platform::process::run_and_wait({to_utf8(win32_test::own_program())}); });
  const bool started = WaitForSingleObject(events.started.get(), 60'000) == WAIT_OBJECT_0;
  SetEnvironmentVariableW(kHoldVariable, nullptr);
  EXPECT_TRUE(started);

  // The first job's own copy of its child's end goes, as run_and_wait's does once the child has
  // started: the output ends now unless someone else holds that end.
  other_job_child_end.reset();
  auto read_to_end = std::async(std::launch::async, [&] {
    char byte;
    DWORD count = 0;
    return ReadFile(other_job_output.get(), &byte, 1, &count, nullptr) ? count : 0;
  });
  const bool ended_while_held = read_to_end.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  EXPECT_TRUE(ended_while_held) << "the held child keeps the other job's pipe open";

  SetEvent(events.released.get());
  const auto finished = held.get();
  ASSERT_TRUE(finished) << finished.error().text;
  EXPECT_EQ(finished->exit_code, 0);
  EXPECT_EQ(finished->output.substr(0, 4), "held");
  EXPECT_EQ(read_to_end.get(), 0u);
}

TEST(ProcessWin, StartFailuresAreReported) {
  const auto missing = platform::process::run_and_wait({"C:\\no\\such\\program.exe"});
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().text.ends_with("(os error 3)")) << missing.error().text;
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
