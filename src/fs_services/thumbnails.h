// Thumbnails for the file list: one already in the cache answers at once; a new one is made
// while only a few pictures are decoded at a time, so that a folder of large photos cannot take
// every core and gigabytes at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <semaphore>
#include <string>

#include "common/result.h"

namespace fs_services {

class ThumbnailMaker {
 public:
  explicit ThumbnailMaker(std::ptrdiff_t decodes_at_once);

  // The path of a PNG of the picture at `path` for an icon `edge` pixels wide (through the
  // asset scheme the page may load it); made when the cache has none that is current.
  Result<std::string> thumbnail(const std::string& path, std::uint64_t edge);

 private:
  std::counting_semaphore<> decodes_;
};

// Half the cores, at most four: the list stays busy with more pictures than the screen shows.
std::ptrdiff_t thumbnail_decodes_at_once();

}  // namespace fs_services
