// Unpacks arbitrary bytes as a zip archive: a malformed archive fails or yields what it can,
// and nothing is ever written outside the destination folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "fs_services/zip_unpacking.h"
#include "support/fake_shell.h"

namespace {

namespace fs = std::filesystem;

// A private folder in memory holding the archive and, beside it, the destination; removed
// when the run ends.
struct Sandbox {
  fs::path folder;
  Sandbox() {
    std::string pattern = (fs::exists("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string()) +
                          "/fm-unzip-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) __builtin_trap();
    folder = pattern;
  }
  ~Sandbox() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

const fs::path& sandbox() {
  static const Sandbox made;
  return made.folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path archive = sandbox() / "input.zip";
  const fs::path destination = sandbox() / "out";
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fs::create_directories(destination);
  test_support::FakeShell shell;
  dispatch::ProgressTracker tracker(shell, "fuzz", std::make_shared<std::atomic<bool>>(false));
  (void)fs_services::unpack_zip(archive.string(), destination.string(), tracker);
  // Only the archive and the destination may stand in the sandbox.
  for (const auto& entry : fs::directory_iterator(sandbox())) {
    if (entry.path() != archive && entry.path() != destination) __builtin_trap();
  }
  fs::remove_all(destination);
  return 0;
}
