// Where the paths a call names lie, however they are named: the lexical forms made one, the
// links among their folders followed as the system follows them, and the place each reaches
// told on its volume, so that a bind mount or a volume mounted twice is one place too. The
// folders are asked on a thread of their own, and the asker waits only while the asking moves
// on: a path whose folders lie on a volume that stopped answering is told as the whole of
// that volume, which meets everything on it rather than nothing. While a volume keeps one
// such question waiting, it is not asked again.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "fs_services/mount_point_queries.h"
#include "platform/volume_places.h"

namespace fs_services {

// How long a volume may leave a question about a folder unanswered: as long as a listing
// waits for a mount point.
inline constexpr std::chrono::milliseconds place_wait = mount_point_wait;

class ItemPlaces {
 public:
  explicit ItemPlaces(std::chrono::milliseconds wait = place_wait);

  // The place of each of `paths` (an item itself is not followed when it is a link: a link is
  // what a rename, a delete or a copy acts on). Empty paths give none.
  std::vector<std::string> places_of(const std::vector<std::string>& paths);

  // Where the volumes of every place told are mounted, each once, in order.
  const std::vector<std::string>& volumes() const { return volumes_; }

 private:
  std::chrono::milliseconds wait_;
  platform::VolumePlaces table_;
  std::vector<std::string> volumes_;
};

}  // namespace fs_services
