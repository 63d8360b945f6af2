// Runs one copy, zip packing or zip unpacking the way the transfer commands do, so that
// compare_transfer.sh can time it against cp and 7-Zip on the same data. Prints the number of
// progress events and the peak memory of the process. copy-entries copies every entry of
// FOLDER as a source of its own, as a selection of all of them is copied.
//   transfer_bench copy SOURCE DEST_FOLDER | copy-entries FOLDER DEST_FOLDER
//                  | pack SOURCE ARCHIVE | unpack ARCHIVE DEST_FOLDER
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fs_services/archive_jobs.h"
#include "fs_services/transfer_engine.h"

namespace {

class CountingShell : public shell::Shell {
 public:
  void emit_to_all(const std::string&, const Json&) override { ++events; }
  std::shared_ptr<shell::Window> find_window(const std::string&) override { return nullptr; }
  void post_to_main(std::function<void()> task) override { task(); }
  std::atomic<int> events{0};
};

std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) paths.push_back(entry.path().string());
  return paths;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s copy|copy-entries|pack|unpack FROM TO\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1], from = argv[2], to = argv[3];
  CountingShell shell;
  dispatch::ProgressTracker tracker(shell, "bench", std::make_shared<std::atomic<bool>>(false));
  const auto start = std::chrono::steady_clock::now();
  Result<void> outcome;
  if (mode == "copy" || mode == "copy-entries") {
    auto sources = mode == "copy" ? std::vector<std::string>{from} : entries_of(from);
    auto copied =
        fs_services::run_transfer({std::move(sources), to, false, fs_services::ConflictMode::Overwrite}, tracker);
    if (!copied) outcome = fail(copied.error());
  } else if (mode == "pack") {
    auto packed = fs_services::create_archive_worker({{from}, to, "zip", std::nullopt}, tracker);
    if (!packed) outcome = fail(packed.error());
  } else {
    auto unpacked = fs_services::extract_archive_worker(from, to, std::nullopt, tracker);
    if (!unpacked) outcome = fail(unpacked.error());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!outcome) {
    std::fprintf(stderr, "%s\n", outcome.error().text.c_str());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s %.4f s, %d events, peak memory %ld KiB\n", mode.c_str(), seconds, shell.events.load(),
              usage.ru_maxrss);
  return 0;
}
