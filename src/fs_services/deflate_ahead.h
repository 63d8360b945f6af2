// Compresses small files for a zip archive on several threads ahead of the writer, which
// takes them in entry order. At most `window` results wait at a time, so memory stays
// bounded however many files there are.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dispatch/transfer_progress.h"
#include "common/result.h"

namespace fs_services {

struct DeflatedFile {
  std::string compressed;  // raw deflate data
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  std::optional<Failure> failure;  // a cancel, or why the file could not be read or compressed
};

class DeflateAhead {
 public:
  struct Job;

  // `tracker` is asked before each file whether the run was cancelled.
  DeflateAhead(std::size_t threads, std::size_t window, const dispatch::ProgressTracker& tracker);
  DeflateAhead(const DeflateAhead&) = delete;
  DeflateAhead& operator=(const DeflateAhead&) = delete;
  ~DeflateAhead();

  // Queues the file at `path`; jobs are started in the order they were added.
  std::shared_ptr<Job> add(std::string path);
  // The job's result, compressing it on the calling thread when no worker has started it.
  const DeflatedFile& result(const std::shared_ptr<Job>& job);
  // Drops the job's result (or the job, if not yet started) and makes room for the next.
  void release(const std::shared_ptr<Job>& job);

 private:
  void worker_loop();
  void run(Job& job, std::unique_lock<std::mutex>& lock);

  const dispatch::ProgressTracker& tracker_;
  std::size_t window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Job>> pending_;
  std::size_t holding_ = 0;  // jobs running, or finished and not yet released
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The deflate level of every entry: zlib's own default.
inline constexpr int zip_deflate_level = 6;

}  // namespace fs_services
