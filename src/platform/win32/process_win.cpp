#include "platform/process.h"

#include <windows.h>

#include <memory>
#include <type_traits>
#include <vector>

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

// Owns an attribute list naming the only handles a child inherits.
class InheritedHandles {
 public:
  // `handles` must be inheritable and each named once.
  static Result<InheritedHandles> of(std::vector<HANDLE> handles) {
    InheritedHandles made(std::move(handles));
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    made.storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(made.storage_.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return fail(win32::last_error_text());
    made.list_.reset(list);
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, made.handles_.data(),
                                   made.handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      return fail(win32::last_error_text());
    }
    return made;
  }

  LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_.get(); }

 private:
  struct Deleter {
    void operator()(LPPROC_THREAD_ATTRIBUTE_LIST list) const { DeleteProcThreadAttributeList(list); }
  };

  explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {}

  std::vector<HANDLE> handles_;  // the list points into this
  std::vector<char> storage_;
  std::unique_ptr<std::remove_pointer_t<LPPROC_THREAD_ATTRIBUTE_LIST>, Deleter> list_;
};

// Starts `argv` with no standard input and, when `output` is given, standard output and error
// into it; without a window of its own. The child inherits these handles and nothing else: a
// pipe that another job is handing to its own child at the same moment is inheritable too, and
// a child holding it would keep that job's output open until it ended. Answers the child's
// process.
Result<UniqueHandle> start(const std::vector<std::string>& argv, HANDLE output, DWORD flags) {
  if (argv.empty()) return fail(win32::error_text(ERROR_INVALID_PARAMETER));
  auto program = program_of(argv[0]);
  if (!program) return fail(program.error());
  auto written = common::windows_command_line::command_line(argv[0], {argv.begin() + 1, argv.end()});
  if (!written) return fail(written.error());
  std::wstring line = win32::to_wide(*written);

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  UniqueHandle no_input(
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr));
  if (!no_input.valid()) return fail(win32::last_error_text());
  std::vector<HANDLE> handles{no_input.get()};
  if (output != nullptr) handles.push_back(output);
  auto inherited = InheritedHandles::of(std::move(handles));
  if (!inherited) return fail(inherited.error());

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = no_input.get();
  startup.StartupInfo.hStdOutput = output;
  startup.StartupInfo.hStdError = output;
  startup.lpAttributeList = inherited->list();
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program->c_str(), line.data(), nullptr, nullptr, TRUE,
                      flags | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                      nullptr, &startup.StartupInfo, &started)) {
    return fail(win32::last_error_text());
  }
  const UniqueHandle first_thread(started.hThread);
  return UniqueHandle(started.hProcess);
}

}  // namespace

Result<void> spawn_detached(const std::vector<std::string>& argv) {
  // A group of its own, so that a console interrupt sent to us does not end it.
  auto started = start(argv, nullptr, CREATE_NEW_PROCESS_GROUP);
  if (!started) return fail(started.error());
  return {};  // not waited for: its handle goes with `started`
}

Result<Finished> run_and_wait(const std::vector<std::string>& argv) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, nullptr, 0)) return fail(win32::last_error_text());
  UniqueHandle reader(read_end);
  UniqueHandle writer(write_end);
  // A handle must be inheritable to be handed to a child; `start` hands it to this child only.
  if (!SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return fail(win32::last_error_text());
  auto started = start(argv, write_end, 0);
  writer.reset();
  if (!started) return fail(started.error());
  const UniqueHandle child = std::move(*started);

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
