// Single instance through the named pipe: a second process hands its arguments over to the
// first; a listener that is alive is never taken over, whether it answers or not; a slow
// sender holds up no other; the pipe goes with the instance.
#include <gtest/gtest.h>
#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "../../platform/win32/child_role.h"
#include "../../platform/win32/win32_scratch.h"
#include "platform/win32/instance_pipe.h"
#include "platform/win32/unique_handle.h"
#include "shell/single_instance.h"

namespace {

using platform::win32::to_wide;
using platform::win32::UniqueHandle;
using shell::ClaimOutcome;
using shell::Handover;

constexpr const wchar_t* kSecondLaunch = L"FM_SECOND_LAUNCH_DIR";
const Handover kSecondHandover{{"C:\\Program Files\\app.exe", "C:\\Users\\\xC3\xA9\\a b", "", "/select,\"x\""}, "C:\\work"};

// The second launch: claims the instance in the folder and answers with what came of it.
const bool second_launch_ran = win32_test::run_child_role(kSecondLaunch, [](const std::string& dir) {
  auto claim = shell::claim_instance(dir, kSecondHandover, [](Handover) {});
  if (!claim) return 10;
  switch (claim->outcome) {
    case ClaimOutcome::handed_over: return 0;
    case ClaimOutcome::unanswered: return 1;
    case ClaimOutcome::serving: return 2;
  }
  return 11;
});

// The second launch's exit code.
DWORD run_second_launch(const std::string& dir) {
  SetEnvironmentVariableW(kSecondLaunch, to_wide(dir).c_str());
  std::wstring line = L"\"" + win32_test::own_program() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started);
  SetEnvironmentVariableW(kSecondLaunch, nullptr);
  if (!ok) return 99;
  CloseHandle(started.hThread);
  UniqueHandle process(started.hProcess);
  if (WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0) return 98;
  DWORD code = 97;
  GetExitCodeProcess(process.get(), &code);
  return code;
}

struct Received {
  std::mutex mutex;
  std::vector<Handover> handovers;
  shell::InstanceServer::OnHandover callback() {
    return [this](Handover handover) {
      std::lock_guard lock(mutex);
      handovers.push_back(std::move(handover));
    };
  }
};

std::wstring pipe_of(const std::string& dir) { return platform::win32::instance_pipe_name(dir, platform::win32::current_user_sid().value()); }

TEST(SingleInstanceWin, TheSecondProcessHandsOverToTheFirst) {
  const win32_test::Scratch dir;
  Received first;
  auto running = shell::claim_instance(dir.path(), {{"app"}, "C:\\"}, first.callback());
  ASSERT_TRUE(running) << running.error();
  ASSERT_EQ(running->outcome, ClaimOutcome::serving);

  EXPECT_EQ(run_second_launch(dir.path()), 0u);
  std::lock_guard lock(first.mutex);
  ASSERT_EQ(first.handovers.size(), 1u);
  EXPECT_EQ(first.handovers[0].argv, kSecondHandover.argv);
  EXPECT_EQ(first.handovers[0].working_dir, kSecondHandover.working_dir);
}

TEST(SingleInstanceWin, TheChannelGoesWithTheRunningInstance) {
  const win32_test::Scratch dir;
  Received first;
  {
    auto claim = shell::claim_instance(dir.path(), {{"app"}, "C:\\"}, first.callback());
    ASSERT_TRUE(claim) << claim.error();
    ASSERT_EQ(claim->outcome, ClaimOutcome::serving);
  }
  EXPECT_EQ(run_second_launch(dir.path()), 2u);  // it found nobody and served itself
}

// A listener that refuses the frame, and one that never reads (a pipe of that name made by
// someone else, or an instance that hangs): neither is taken over.
TEST(SingleInstanceWin, ALiveListenerIsNeverTakenOver) {
  const win32_test::Scratch declining_dir;
  auto declining = platform::instance_channel::Listener::open(declining_dir.path(), [](std::string_view) { return false; });
  ASSERT_TRUE(declining) << declining.error();
  Received unused;
  auto claim = shell::claim_instance(declining_dir.path(), {{"app"}, "C:\\"}, unused.callback());
  ASSERT_TRUE(claim) << claim.error();
  EXPECT_EQ(claim->outcome, ClaimOutcome::unanswered);
  EXPECT_EQ(claim->server, nullptr);

  // Wine 8 lets a later creator join an existing pipe despite FILE_FLAG_FIRST_PIPE_INSTANCE
  // (measured with a pipe of unlimited instances), so this one allows a single instance: the
  // listener cannot be opened beside it either way.
  const win32_test::Scratch silent_dir;
  UniqueHandle silent(CreateNamedPipeW(pipe_of(silent_dir.path()).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr));
  ASSERT_TRUE(silent.valid());
  EXPECT_EQ(run_second_launch(silent_dir.path()), 1u);
  EXPECT_FALSE(platform::instance_channel::Listener::open(silent_dir.path(), [](std::string_view) { return true; }));
}

TEST(SingleInstanceWin, ASlowSenderHoldsUpNoHandOver) {
  const win32_test::Scratch dir;
  Received first;
  auto running = shell::claim_instance(dir.path(), {{"app"}, "C:\\"}, first.callback());
  ASSERT_TRUE(running) << running.error();

  // Announces a 1 MiB frame and sends one byte of it.
  UniqueHandle slow(CreateFileW(pipe_of(dir.path()).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(slow.valid());
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(slow.get(), "\x00\x10\x00\x00x", 5, &written, nullptr));

  EXPECT_EQ(run_second_launch(dir.path()), 0u);
  std::lock_guard lock(first.mutex);
  ASSERT_EQ(first.handovers.size(), 1u);
  EXPECT_EQ(first.handovers[0].argv, kSecondHandover.argv);
}

// One that keeps sending a byte now and then is still dropped when its frame is late.
TEST(SingleInstanceWin, ASenderThatDribblesIsDroppedWhenItsFrameIsLate) {
  const win32_test::Scratch dir;
  Received first;
  auto running = shell::claim_instance(dir.path(), {{"app"}, "C:\\"}, first.callback());
  ASSERT_TRUE(running) << running.error();
  UniqueHandle slow(CreateFileW(pipe_of(dir.path()).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(slow.valid());
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(slow.get(), "\x00\x10\x00\x00", 4, &written, nullptr));
  bool dropped = false;
  for (int second = 0; second < 12 && !dropped; ++second) {
    Sleep(1000);
    dropped = !WriteFile(slow.get(), "x", 1, &written, nullptr);
  }
  EXPECT_TRUE(dropped);
}

}  // namespace
