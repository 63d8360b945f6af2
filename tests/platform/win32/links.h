// Symbolic links for the Win32 tests. Wine's CreateSymbolicLinkW is a stub that makes nothing
// and Wine cannot remove a link to a folder, but it shows the host's links as reparse points
// and can run the host's own ln and rm.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/wide_text.h"

namespace win32_test {

// The links a test made, removed when it ends. Declared after the scratch folder, so that they
// go first: removing the folder would otherwise follow them.
class Links {
 public:
  Links() = default;
  Links(const Links&) = delete;
  Links& operator=(const Links&) = delete;
  ~Links() {
    for (const auto& link : made_) remove(link);
  }

  // Makes `link` a symbolic link to `target` (relative to the link's folder, "/" between its
  // parts, and existing: Wine does not show a dangling link); false when neither the system
  // nor the host's ln could.
  bool make(const std::string& link, const std::string& target, bool folder) {
    std::wstring windows_target = wide(target);
    for (wchar_t& c : windows_target) {
      if (c == L'/') c = L'\\';
    }
    const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (CreateSymbolicLinkW(wide(link).c_str(), windows_target.c_str(), flags) && exists(link)) {
      made_.push_back(link);
      return true;
    }
    const std::wstring unix_link = unix_path(link);
    if (unix_link.empty() || !run_host(L"ln", L"-s \"" + wide(target) + L"\" \"" + unix_link + L"\"")) return false;
    if (!settles(link, true)) return false;
    made_.push_back(link);
    return true;
  }

 private:
  static std::wstring wide(const std::string& text) { return platform::win32::to_wide(text); }
  static bool exists(const std::string& path) {
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  static void remove(const std::string& link) {
    if (RemoveDirectoryW(wide(link).c_str()) || DeleteFileW(wide(link).c_str())) return;
    const std::wstring unix_link = unix_path(link);
    if (!unix_link.empty() && run_host(L"rm", L"-f \"" + unix_link + L"\"")) settles(link, false);
  }

  // Wine neither waits for a host program nor gives its exit code: the outcome tells.
  static bool settles(const std::string& path, bool present) {
    for (int waited = 0; waited < 500; ++waited) {
      if (exists(path) == present) return true;
      Sleep(10);
    }
    return false;
  }

  // The host's path of `path` under Wine; empty elsewhere.
  static std::wstring unix_path(const std::string& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unix_name = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unix_name == nullptr) return {};
    char* name = unix_name(wide(path).c_str());
    if (name == nullptr) return {};
    std::wstring result = wide(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
  }

  static bool run_host(const std::wstring& program, const std::wstring& arguments) {
    std::wstring command = program + L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW((L"Z:\\usr\\bin\\" + program).c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
      return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
  }

  std::vector<std::string> made_;
};

}  // namespace win32_test
