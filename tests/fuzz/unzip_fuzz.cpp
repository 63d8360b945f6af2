// Unpacks arbitrary bytes as a zip archive: a malformed archive fails or yields what it can,
// and nothing is ever written outside the destination folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fs_services/zip_unpacking.h"
#include "fuzz/sandbox.h"
#include "support/fake_shell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  using fuzz::sandbox;
  const fs::path archive = fuzz::input_file("input.zip", data, size);
  const fs::path destination = sandbox() / "out";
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
