// Stands in for a program that the back end starts (the installer service, the shell's icon
// cache tool, a downloaded installer): writes its own path, its command line and each argument
// as CommandLineToArgvW splits it, one a line in UTF-8, to the file that FM_RECORD_FILE names,
// then ends with code 0. Nothing is recorded when the variable is not set.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

int wmain() {
  wchar_t record[4096];
  const DWORD length = GetEnvironmentVariableW(L"FM_RECORD_FILE", record, 4096);
  if (length == 0 || length >= 4096) return 0;
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::string lines = "program " + utf8(self) + "\nline " + utf8(GetCommandLineW()) + "\n";
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; i < count; ++i) lines += "arg " + utf8(arguments[i]) + "\n";
  LocalFree(arguments);
  // Written whole under a temporary name, then renamed, so that a reader never sees half of it.
  const std::wstring partial = std::wstring(record) + L".partial";
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
  CloseHandle(file);
  return MoveFileExW(partial.c_str(), record, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
