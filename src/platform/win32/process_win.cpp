#include "platform/process.h"

#include <windows.h>

#include "common/windows_command_line.h"

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace platform::process {
namespace {

using win32::UniqueHandle;

// The program to start: a bare name is looked up on PATH (and with ".exe"), as the POSIX
// build's spawnp does.
Result<std::wstring> program_of(const std::string& name) {
  if (name.find_first_of("/\\") != std::string::npos) return win32::to_wide(name);
  const std::string found = find_on_path(name);
  if (found.empty()) return fail(win32::error_text(ERROR_FILE_NOT_FOUND));
  return win32::to_wide(found);
}

// Starts `argv` with no standard input and, when `output` is given, standard output and error
// into it; without a window of its own.
Result<PROCESS_INFORMATION> start(const std::vector<std::string>& argv, HANDLE output, DWORD flags) {
  if (argv.empty()) return fail(win32::error_text(ERROR_INVALID_PARAMETER));
  auto program = program_of(argv[0]);
  if (!program) return fail(program.error());
  auto written = windows_command_line::command_line(argv[0], {argv.begin() + 1, argv.end()});
  if (!written) return fail(written.error());
  std::wstring line = win32::to_wide(*written);

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  UniqueHandle no_input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                    OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = no_input.get();
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program->c_str(), line.data(), nullptr, nullptr, TRUE, flags | CREATE_NO_WINDOW |
                      CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &started)) {
    return fail(win32::last_error_text());
  }
  CloseHandle(started.hThread);
  return started;
}

}  // namespace

Result<void> spawn_detached(const std::vector<std::string>& argv) {
  // A group of its own, so that a console interrupt sent to us does not end it.
  auto started = start(argv, nullptr, CREATE_NEW_PROCESS_GROUP);
  if (!started) return fail(started.error());
  CloseHandle(started->hProcess);
  return {};
}

Result<Finished> run_and_wait(const std::vector<std::string>& argv) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) return fail(win32::last_error_text());
  UniqueHandle reader(read_end);
  UniqueHandle writer(write_end);
  // Only the child's end is inherited.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  auto started = start(argv, write_end, 0);
  writer.reset();
  if (!started) return fail(started.error());
  UniqueHandle child(started->hProcess);

  Finished finished;
  char buffer[4096];
  DWORD count = 0;
  while (ReadFile(reader.get(), buffer, sizeof buffer, &count, nullptr) && count > 0) {
    finished.output.append(buffer, count);
  }
  WaitForSingleObject(child.get(), INFINITE);
  DWORD code = 0;
  finished.exit_code = GetExitCodeProcess(child.get(), &code) ? static_cast<int>(code) : -1;
  return finished;
}

std::string find_on_path(const std::string& name) {
  const std::wstring wide = win32::to_wide(name);
  wchar_t found[MAX_PATH];
  const DWORD length = SearchPathW(nullptr, wide.c_str(), L".exe", MAX_PATH, found, nullptr);
  if (length == 0 || length >= MAX_PATH) return {};
  return win32::to_utf8(std::wstring_view(found, length));
}

}  // namespace platform::process
