#include <windows.h>

#include "platform/process_instance.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace platform::process_instance {
namespace {

// The creation time of the process `process`, in 100 ns steps since 1601; 0 when unknown.
std::uint64_t creation_time(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::uint32_t machine_tag() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &length)) length = 0;
  return tag_of(win32::to_utf8(std::wstring_view(name, length)));
}

}  // namespace

// Creation times keep growing across boots, so they alone tell an earlier boot's process apart.
Instance current() {
  static const std::uint32_t machine = machine_tag();
  return {machine, 0, GetCurrentProcessId(), creation_time(GetCurrentProcess())};
}

// With no boot tag, a process missing here may have been a clone's with the same computer name.
Liveness liveness_of(const Instance& instance) {
  if (instance.machine != current().machine || instance.id > MAXDWORD) return Liveness::MayBeRunning;
  win32::UniqueHandle process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(instance.id)));
  // No such process id; any other refusal (another user's process) leaves it be.
  if (!process.valid()) {
    return GetLastError() == ERROR_INVALID_PARAMETER ? Liveness::EndedUnlessCloned : Liveness::MayBeRunning;
  }
  const std::uint64_t started = creation_time(process.get());
  if (started == 0) return Liveness::MayBeRunning;
  if (started != instance.started) return Liveness::EndedUnlessCloned;
  return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0 ? Liveness::Ended : Liveness::MayBeRunning;
}

}  // namespace platform::process_instance
