#include "fs_services/thumbnails.h"

#include <algorithm>

#include "platform/pictures.h"
#include "platform/thread_priority.h"

namespace fs_services {
namespace {

// The largest icon the page draws, with room for a high-density screen.
constexpr std::uint64_t kLargestEdge = 4096;

// What the cache has, else a new thumbnail: another request may have made it, or found that it
// cannot be made, while this one waited.
Result<std::string> cached_or_made(const std::string& path, int edge) {
  auto cached = platform::pictures::cached_thumbnail(path, edge);
  if (!cached) return fail(cached.error());
  if (*cached) return std::move(**cached);
  return platform::pictures::make_thumbnail(path, edge);
}

}  // namespace

ThumbnailMaker::ThumbnailMaker(std::size_t decoders) {
  for (std::size_t i = 0; i < decoders; ++i) {
    decoders_.emplace_back([this] { decode_loop(); });
  }
}

ThumbnailMaker::~ThumbnailMaker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& decoder : decoders_) decoder.join();
  for (auto& job : jobs_) job.made.set_value(fail("The program is closing"));
}

Result<std::string> ThumbnailMaker::thumbnail(const std::string& path, std::uint64_t edge) {
  const int wanted = static_cast<int>(std::clamp<std::uint64_t>(edge, 1, kLargestEdge));
  auto cached = platform::pictures::cached_thumbnail(path, wanted);
  if (!cached) return fail(cached.error());
  if (*cached) return std::move(**cached);
  std::future<Result<std::string>> made;
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(Job{path, wanted, {}});
    made = jobs_.back().made.get_future();
  }
  wake_.notify_one();
  return made.get();
}

void ThumbnailMaker::decode_loop() {
  platform::lower_current_thread_priority();
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job.made.set_value(cached_or_made(job.path, job.edge));
    lock.lock();
  }
}

std::size_t thumbnail_decoders() { return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4); }

}  // namespace fs_services
