// The error log's folder lock holds across processes: a second process waits until the first
// releases it, and one that died leaves the lock free.
#include <gtest/gtest.h>
#include <windows.h>

#include "child_role.h"
#include "platform/file_append.h"
#include "platform/file_read.h"
#include "platform/folder_lock.h"
#include "platform/win32/unique_handle.h"
#include "win32_scratch.h"

namespace {

using platform::win32::UniqueHandle;

constexpr const wchar_t* kChildVariable = L"FM_FOLDER_LOCK_CHILD";
constexpr const wchar_t* kReadyEvent = L"Local\\fm-folder-lock-test-ready";

// The second process: says it is about to lock, then appends under the lock.
const bool child_ran = win32_test::run_child_role(kChildVariable, [](const std::string& dir) {
  UniqueHandle ready(OpenEventW(EVENT_MODIFY_STATE, FALSE, kReadyEvent));
  if (!ready.valid()) return 10;
  SetEvent(ready.get());
  platform::FolderLock lock(dir);
  if (!lock.held()) return 11;
  return platform::append_to_file(dir + "\\order.txt", "child\n") ? 0 : 12;
});

TEST(FolderLockWin, SecondProcessWaitsForTheFirst) {
  const win32_test::Scratch scratch;
  const std::string dir = scratch.path();
  UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, kReadyEvent));
  ASSERT_TRUE(ready.valid());
  UniqueHandle child;
  {
    platform::FolderLock lock(dir);
    ASSERT_TRUE(lock.held());
    child = win32_test::start_child_role(kChildVariable, dir);
    ASSERT_TRUE(child.valid());
    ASSERT_EQ(WaitForSingleObject(ready.get(), 60000), WAIT_OBJECT_0);
    // Still blocked on the lock: it cannot have finished.
    EXPECT_EQ(WaitForSingleObject(child.get(), 500), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(platform::append_to_file(dir + "\\order.txt", "parent\n"));
  }
  ASSERT_EQ(WaitForSingleObject(child.get(), 60000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(child.get(), &code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(platform::read_file(dir + "\\order.txt").value_or(""), "parent\nchild\n");
}

TEST(FolderLockWin, MissingFolderHoldsNothing) {
  const win32_test::Scratch scratch;
  const platform::FolderLock lock(scratch.path("absent"));
  EXPECT_FALSE(lock.held());
}

TEST(FolderLockWin, ReleasedLockCanBeTakenAgain) {
  const win32_test::Scratch scratch;
  { const platform::FolderLock first(scratch.path()); }
  const platform::FolderLock second(scratch.path());
  EXPECT_TRUE(second.held());
}

}  // namespace
