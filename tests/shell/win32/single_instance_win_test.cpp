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

using platform::win32::UniqueHandle;
using shell::ClaimOutcome;
using shell::Handover;

constexpr const wchar_t* kSecondLaunch = L"FM_SECOND_LAUNCH_DIR";
const Handover kSecondHandover{{"C:\\Program Files\\app.exe", "C:\\Users\\\xC3\xA9\\a b", "", "/select,\"x\""},
                               "C:\\work"};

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
  const UniqueHandle process = win32_test::start_child_role(kSecondLaunch, dir);
  if (!process.valid()) return 99;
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

std::wstring pipe_of(const std::string& dir) {
  return platform::win32::instance_pipe_name(dir, platform::win32::current_user_sid().value());
}

// A sender that is not a launch: it connects and announces a frame of 1 MiB, with `sent` of it.
UniqueHandle announce_large_frame(const std::string& dir, std::string_view sent) {
  UniqueHandle pipe(
      CreateFileW(pipe_of(dir).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  const std::string bytes = std::string("\x00\x10\x00\x00", 4) + std::string(sent);
  DWORD written = 0;
  if (pipe.valid() && !WriteFile(pipe.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
    pipe.reset();
  return pipe;
}

// This process as the running instance.
class RunningInstance {
 public:
  explicit RunningInstance(const std::string& dir)
      : claim_(shell::claim_instance(dir, {{"app"}, "C:\\"}, received_.callback())) {}
  bool serving() const { return claim_ && claim_->outcome == ClaimOutcome::serving; }
  std::vector<Handover> handovers() {
    std::lock_guard lock(received_.mutex);
    return received_.handovers;
  }

 private:
  Received received_;
  Result<shell::InstanceClaim> claim_;
};

TEST(SingleInstanceWin, TheSecondProcessHandsOverToTheFirst) {
  const win32_test::Scratch dir;
  RunningInstance first(dir.path());
  ASSERT_TRUE(first.serving());

  EXPECT_EQ(run_second_launch(dir.path()), 0u);
  const auto handovers = first.handovers();
  ASSERT_EQ(handovers.size(), 1u);
  EXPECT_EQ(handovers[0].argv, kSecondHandover.argv);
  EXPECT_EQ(handovers[0].working_dir, kSecondHandover.working_dir);
}

TEST(SingleInstanceWin, TheChannelGoesWithTheRunningInstance) {
  const win32_test::Scratch dir;
  {
    const RunningInstance first(dir.path());
    ASSERT_TRUE(first.serving());
  }
  EXPECT_EQ(run_second_launch(dir.path()), 2u);  // it found nobody and served itself
}

// A listener that refuses the frame, and one that never reads (a pipe of that name made by
// someone else, or an instance that hangs): neither is taken over.
TEST(SingleInstanceWin, ALiveListenerIsNeverTakenOver) {
  const win32_test::Scratch declining_dir;
  auto declining =
      platform::instance_channel::Listener::open(declining_dir.path(), [](std::string_view) { return false; });
  ASSERT_TRUE(declining) << declining.error().text;
  Received unused;
  auto claim = shell::claim_instance(declining_dir.path(), {{"app"}, "C:\\"}, unused.callback());
  ASSERT_TRUE(claim) << claim.error().text;
  EXPECT_EQ(claim->outcome, ClaimOutcome::unanswered);
  EXPECT_EQ(claim->server, nullptr);

  // Wine 8 lets a later creator join an existing pipe despite FILE_FLAG_FIRST_PIPE_INSTANCE
  // (measured with a pipe of unlimited instances), so this one allows a single instance: the
  // listener cannot be opened beside it either way.
  const win32_test::Scratch silent_dir;
  UniqueHandle silent(CreateNamedPipeW(pipe_of(silent_dir.path()).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096,
                                       4096, 0, nullptr));
  ASSERT_TRUE(silent.valid());
  EXPECT_EQ(run_second_launch(silent_dir.path()), 1u);
  EXPECT_FALSE(platform::instance_channel::Listener::open(silent_dir.path(), [](std::string_view) { return true; }));
}

TEST(SingleInstanceWin, ASlowSenderHoldsUpNoHandOver) {
  const win32_test::Scratch dir;
  RunningInstance first(dir.path());
  ASSERT_TRUE(first.serving());
  const UniqueHandle slow = announce_large_frame(dir.path(), "x");
  ASSERT_TRUE(slow.valid());

  EXPECT_EQ(run_second_launch(dir.path()), 0u);
  const auto handovers = first.handovers();
  ASSERT_EQ(handovers.size(), 1u);
  EXPECT_EQ(handovers[0].argv, kSecondHandover.argv);
}

// One that keeps sending a byte now and then is still dropped when its frame is late.
TEST(SingleInstanceWin, ASenderThatDribblesIsDroppedWhenItsFrameIsLate) {
  const win32_test::Scratch dir;
  RunningInstance first(dir.path());
  ASSERT_TRUE(first.serving());
  const UniqueHandle slow = announce_large_frame(dir.path(), "");
  ASSERT_TRUE(slow.valid());
  DWORD written = 0;
  bool dropped = false;
  for (int second = 0; second < 12 && !dropped; ++second) {
    Sleep(1000);
    dropped = !WriteFile(slow.get(), "x", 1, &written, nullptr);
  }
  EXPECT_TRUE(dropped);
}

}  // namespace
