// A fresh folder per test under the Wine prefix's temporary folder, removed afterwards, and
// the wide-path helpers the Win32 tests share.
#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace win32_test {

class Scratch {
 public:
  Scratch() {
    // Wine hands out the same process ids in each run: a random part keeps runs apart.
    root_ = std::filesystem::temp_directory_path() / (L"fm-test-" + std::to_wstring(std::random_device()()));
    std::filesystem::create_directories(root_);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  // UTF-8 path of `relative` below the folder, with Windows separators.
  std::string path(const std::string& relative = "") const {
    const auto full = relative.empty() ? root_ : root_ / std::filesystem::u8path(relative);
    const auto text = full.u8string();
    return std::string(text.begin(), text.end());
  }
  std::filesystem::path fs_path(const std::string& relative) const { return root_ / std::filesystem::u8path(relative); }
  std::string write(const std::string& relative, const std::string& bytes) const {
    std::ofstream(fs_path(relative), std::ios::binary) << bytes;
    return path(relative);
  }
  std::string read(const std::string& relative) const {
    std::ifstream file(fs_path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path root_;
};

}  // namespace win32_test
