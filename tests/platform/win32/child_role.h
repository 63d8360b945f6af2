// A test program that starts itself as a second process: when the environment names a role,
// that role runs instead of the tests and ends the process with its exit code.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace win32_test {

inline std::wstring own_program() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, length);
}

// Runs `role` with the variable's value and exits when `variable` is set; answers false otherwise.
inline bool run_child_role(const wchar_t* variable, const std::function<int(const std::string&)>& role) {
  wchar_t value[4096];
  const DWORD length = GetEnvironmentVariableW(variable, value, 4096);
  if (length == 0 || length >= 4096) return false;
  ExitProcess(static_cast<UINT>(role(platform::win32::to_utf8(std::wstring_view(value, length)))));
}

// Starts this program again with `variable` set to `value`, so that it runs that role.
inline platform::win32::UniqueHandle start_child_role(const wchar_t* variable, const std::string& value) {
  SetEnvironmentVariableW(variable, platform::win32::to_wide(value).c_str());
  std::wstring line = L"\"" + own_program() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  const BOOL ok =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started);
  SetEnvironmentVariableW(variable, nullptr);
  if (!ok) return platform::win32::UniqueHandle();
  CloseHandle(started.hThread);
  return platform::win32::UniqueHandle(started.hProcess);
}

}  // namespace win32_test
