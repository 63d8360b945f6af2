/*
 * Reads small files whole and deflates them on worker threads while the caller collects the
 * results. A job goes from the pending queue through running to done, with its state, the queue
 * and the count of held results guarded by one mutex. Callers add jobs, ask for a result and then
 * release it; without releases the held count reaches the window and the workers stop starting
 * jobs.
 */
#include "fs_services/deflate_ahead.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "common/system_error.h"
#include "fs_services/raw_deflate.h"
#include "platform/file_read.h"

namespace fs_services {

struct DeflateAhead::Job {
  enum class State { Pending, Running, Done };
  std::string path;
  State state = State::Pending;
  bool released = false;
  DeflatedFile result;
};

namespace {

DeflatedFile deflate_file(const std::string& path, const dispatch::ProgressTracker& tracker) {
  DeflatedFile deflated;
  if (tracker.cancelled()) {
    deflated.failure = Failure::cancel();
    return deflated;
  }
  auto file = platform::open_regular_file(path);
  if (!file) {
    deflated.failure = std::move(file.error());
    return deflated;
  }
  std::string contents;
  char buffer[64 * 1024];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file->get())) > 0;) contents.append(buffer, got);
  const bool failed = std::ferror(file->get()) != 0;
  // Saved before the file is closed, as closing may change errno.
  const int cause = errno;
  file->reset();
  if (failed) {
    deflated.failure = Failure{FailureKind::Failed, common::system_error_text(cause != 0 ? cause : EIO)};
    return deflated;
  }
  auto compressed = raw_deflate(contents, zip_deflate_level);
  if (!compressed) {
    deflated.failure = std::move(compressed.error());
    return deflated;
  }
  deflated.compressed = std::move(*compressed);
  deflated.size = contents.size();
  deflated.crc = crc32_of(contents);
  return deflated;
}

}  // namespace

DeflateAhead::DeflateAhead(std::size_t threads, std::size_t window, const dispatch::ProgressTracker& tracker)
    : tracker_(tracker), window_(window) {
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { worker_loop(); });
}

// Jobs still pending are dropped, while a file being compressed is finished before its worker can
// be joined.
DeflateAhead::~DeflateAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& thread : threads_) thread.join();
}

std::shared_ptr<DeflateAhead::Job> DeflateAhead::add(std::string path) {
  auto job = std::make_shared<Job>();
  job->path = std::move(path);
  std::lock_guard lock(mutex_);
  pending_.push_back(job);
  changed_.notify_all();
  return job;
}

const DeflatedFile& DeflateAhead::result(const std::shared_ptr<Job>& job) {
  std::unique_lock lock(mutex_);
  // A pending job is run here even when the window is full; otherwise a writer that still holds
  // enough results to fill it would wait forever for a worker.
  if (job->state == Job::State::Pending) {
    pending_.erase(std::find(pending_.begin(), pending_.end(), job));
    run(*job, lock);
  }
  changed_.wait(lock, [&] { return job->state == Job::State::Done; });
  return job->result;
}

// A running job is only marked, and run() frees its result at the end. The early return keeps a
// second release from lowering the held count twice.
void DeflateAhead::release(const std::shared_ptr<Job>& job) {
  std::lock_guard lock(mutex_);
  if (job->released) return;
  job->released = true;
  if (job->state == Job::State::Pending) {
    pending_.erase(std::find(pending_.begin(), pending_.end(), job));
    job->state = Job::State::Done;
  } else if (job->state == Job::State::Done) {
    // Swapping gives the buffer back, which clear() may keep.
    std::string().swap(job->result.compressed);
    --holding_;
  }
  changed_.notify_all();
}

// Called with the lock held; drops it while compressing.
void DeflateAhead::run(Job& job, std::unique_lock<std::mutex>& lock) {
  job.state = Job::State::Running;
  ++holding_;
  lock.unlock();
  // Only this thread touches the result until the state says Done (under the lock).
  job.result = deflate_file(job.path, tracker_);
  lock.lock();
  job.state = Job::State::Done;
  if (job.released) {
    std::string().swap(job.result.compressed);
    --holding_;
  }
  changed_.notify_all();
}

void DeflateAhead::worker_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // With a window of 2, two finished results not yet released keep the workers asleep until
    // release() lowers the count.
    changed_.wait(lock, [&] { return stopping_ || (!pending_.empty() && holding_ < window_); });
    if (stopping_) return;
    auto job = pending_.front();
    pending_.pop_front();
    run(*job, lock);
  }
}

}  // namespace fs_services
