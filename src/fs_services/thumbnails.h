// Thumbnails for the file list: one already in the cache, or the cache's note that none can be
// made of the picture as it is, answers at once; a new one is made on a few decoding threads of
// their own, at low priority, so that a folder of large photos can take neither every core nor
// the window's share of the processor.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/result.h"

namespace fs_services {

class ThumbnailMaker {
 public:
  explicit ThumbnailMaker(std::size_t decoders);
  ThumbnailMaker(const ThumbnailMaker&) = delete;
  ThumbnailMaker& operator=(const ThumbnailMaker&) = delete;
  // Stops the decoders; thumbnails still waiting fail.
  ~ThumbnailMaker();

  // The path of a PNG of the picture at `path` for an icon `edge` pixels wide (through the
  // asset scheme the page may load it); made when the cache has none that is current. Waits
  // for its turn among the pictures asked for (on the caller's thread: the command's lane of
  // its own).
  Result<std::string> thumbnail(const std::string& path, std::uint64_t edge);

 private:
  struct Job {
    std::string path;
    int edge;
    std::promise<Result<std::string>> made;
  };

  void decode_loop();

  // A plain flag under the mutex, not a stop token: the Windows build's stop callbacks have
  // been seen to hang a decoder's end for good.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> decoders_;  // last: they start once the rest is in place
};

// Half the cores, at most four: the list stays busy with more pictures than the screen shows.
std::size_t thumbnail_decoders();

}  // namespace fs_services
