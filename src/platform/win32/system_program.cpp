/*
 * Locates a program in the Windows system folder and starts programs without waiting for them. A
 * path from system_program has the absolute form that start_program demands; start_program then
 * builds one command line from path and arguments and hands both to CreateProcessW. Failures come
 * back as the Result's error text.
 */
#include "platform/win32/system_program.h"

#include <windows.h>

#include "common/path_rules.h"
#include "common/windows_command_line.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace platform::win32 {

Result<std::string> system_program(std::string_view name) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // With a buffer too small the call returns the size it needs, so a length from MAX_PATH up means
  // `folder` holds no path.
  if (length == 0 || length >= MAX_PATH) return fail(last_error_text());
  const std::string program = common::path_rules::join(to_utf8(std::wstring_view(folder, length)), name);
  if (GetFileAttributesW(to_wide(program).c_str()) == INVALID_FILE_ATTRIBUTES) return fail("program not found");
  return program;
}

Result<void> start_program(const std::string& program, const std::vector<std::string>& arguments) {
  if (!common::path_rules::is_windows_form(program)) return fail("program path is not absolute: " + program);
  if (common::path_rules::file_name(program).empty() || program.ends_with('\\') || program.ends_with('/')) {
    return fail("program path has no file name");
  }
  auto line = common::windows_command_line::command_line(program, arguments);
  if (!line) return fail(line.error());
  // CreateProcessW may write into the command line, so it gets a mutable buffer of its own.
  std::wstring wide_line = to_wide(*line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(to_wide(program).c_str(), wide_line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      nullptr, nullptr, &startup, &started)) {
    return fail(last_error_text());
  }
  // Not waited for: the child runs on by itself.
  const UniqueHandle first_thread(started.hThread);
  // Closing both handles does not end the child.
  const UniqueHandle process(started.hProcess);
  return {};
}

}  // namespace platform::win32
