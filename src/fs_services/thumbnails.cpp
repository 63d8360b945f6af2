#include "fs_services/thumbnails.h"

#include <algorithm>
#include <thread>

#include "platform/pictures.h"

namespace fs_services {
namespace {

// The largest icon the page draws, with room for a high-density screen.
constexpr std::uint64_t kLargestEdge = 4096;

}  // namespace

ThumbnailMaker::ThumbnailMaker(std::ptrdiff_t decodes_at_once) : decodes_(decodes_at_once) {}

Result<std::string> ThumbnailMaker::thumbnail(const std::string& path, std::uint64_t edge) {
  const int wanted = static_cast<int>(std::clamp<std::uint64_t>(edge, 1, kLargestEdge));
  if (auto cached = platform::pictures::cached_thumbnail(path, wanted)) return *cached;
  decodes_.acquire();
  auto made = platform::pictures::make_thumbnail(path, wanted);
  decodes_.release();
  return made;
}

std::ptrdiff_t thumbnail_decodes_at_once() {
  const auto cores = static_cast<std::ptrdiff_t>(std::thread::hardware_concurrency());
  return std::clamp<std::ptrdiff_t>(cores / 2, 1, 4);
}

}  // namespace fs_services
