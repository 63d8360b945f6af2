#include <windows.h>

#include "platform/process_instance.h"
#include "platform/win32/unique_handle.h"

namespace platform::process_instance {
namespace {

// The creation time of the process `process`, in 100 ns steps since 1601; 0 when unknown.
std::uint64_t creation_time(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

Instance current() { return {GetCurrentProcessId(), creation_time(GetCurrentProcess())}; }

bool may_be_running(const Instance& instance) {
  win32::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                          static_cast<DWORD>(instance.id)));
  // No such process id; any other refusal (another user's process) leaves it be.
  if (!process.valid()) return GetLastError() != ERROR_INVALID_PARAMETER;
  if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) return false;
  const std::uint64_t started = creation_time(process.get());
  return started == 0 || started == instance.started;
}

}  // namespace platform::process_instance
