// The argument recorder in place of a program of the Windows system folder (the installer
// service, the icon cache tool) for one test, the system's own put back afterwards; and the
// record it leaves.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/wide_text.h"
#include "win32_scratch.h"

namespace win32_test {

// The folder of the test programs and the stand-ins built beside them.
inline std::filesystem::path tools_folder() {
  wchar_t own[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  return std::filesystem::path(std::wstring(own, length)).parent_path();
}

class SystemStandIn {
 public:
  // `name` in the system folder ("msiexec.exe"); `present` false takes it away instead.
  explicit SystemStandIn(const std::wstring& name, bool present = true) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    program_ = std::filesystem::path(std::wstring(folder, length)) / name;
    saved_ = program_;
    saved_ += L".fm-saved";
    std::error_code ignored;
    if (std::filesystem::exists(program_)) std::filesystem::rename(program_, saved_, ignored);
    if (present) std::filesystem::copy_file(tools_folder() / L"argument_recorder.exe", program_, ignored);
    // Wine runs its own build of a system program whatever file lies there, unless its
    // registry says to take the file; processes started from now on read it.
    RegSetKeyValueW(HKEY_CURRENT_USER, kOverrides, name.c_str(), REG_SZ, L"native", sizeof L"native");
    name_ = name;
  }
  SystemStandIn(const SystemStandIn&) = delete;
  SystemStandIn& operator=(const SystemStandIn&) = delete;
  ~SystemStandIn() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kOverrides, name_.c_str());
    std::error_code ignored;
    std::filesystem::remove(program_, ignored);
    if (std::filesystem::exists(saved_)) std::filesystem::rename(saved_, program_, ignored);
  }
  std::string path() const { return platform::win32::to_utf8(program_.wstring()); }

 private:
  std::filesystem::path program_;
  std::filesystem::path saved_;
  static constexpr const wchar_t* kOverrides = L"Software\\Wine\\DllOverrides";
  std::wstring name_;
};

// What a started recorder wrote: its program, its command line, its arguments.
struct Record {
  std::string program;
  std::string line;
  std::vector<std::string> arguments;
};

// Points the recorders started from now on (through the inherited environment) at a file in
// `scratch`.
class Recording {
 public:
  explicit Recording(const Scratch& scratch) : file_(scratch.path("record.txt")) {
    _wputenv_s(L"FM_RECORD_FILE", platform::win32::to_wide(file_).c_str());
  }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
  ~Recording() { _wputenv_s(L"FM_RECORD_FILE", L""); }

  // The record, once a recorder has written it; none when none did within `patience`.
  std::optional<Record> wait(std::chrono::seconds patience = std::chrono::seconds(30)) const {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!std::filesystem::exists(std::filesystem::u8path(file_))) {
      if (std::chrono::steady_clock::now() > until) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(std::filesystem::u8path(file_), std::ios::binary);
    Record record;
    for (std::string row; std::getline(in, row);) {
      if (row.starts_with("program ")) record.program = row.substr(8);
      if (row.starts_with("line ")) record.line = row.substr(5);
      if (row.starts_with("arg ")) record.arguments.push_back(row.substr(4));
    }
    return record;
  }
  // Whether a recorder ran at all, once any it was going to start had time to.
  bool ran() const { return wait(std::chrono::seconds(2)).has_value(); }
  void forget() const {
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::u8path(file_), ignored);
  }

 private:
  std::string file_;
};

}  // namespace win32_test
