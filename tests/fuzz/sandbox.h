// A private folder in memory for the targets that read files: the input is written there as a
// file, and the folder is removed when the run ends.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

namespace fs = std::filesystem;

struct Sandbox {
  fs::path folder;
  Sandbox() {
    std::string pattern =
        (fs::exists("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string()) + "/fm-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) __builtin_trap();
    folder = pattern;
  }
  ~Sandbox() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

inline const fs::path& sandbox() {
  static const Sandbox made;
  return made.folder;
}

// The input as the file `name` in the sandbox; answers its path.
inline fs::path input_file(const char* name, const std::uint8_t* data, std::size_t size) {
  const fs::path path = sandbox() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

}  // namespace fuzz
