// The volumes mounted here as the system's table of mounts has them, read once without asking
// any volume: which volume a path lies on, and the place it names there, so that the second
// names of one folder (a bind mount, a volume mounted twice) are known as one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class VolumePlaces {
 public:
  struct Mount {
    std::string point;  // the folder it is mounted on
    std::string place;  // what it shows there: its device and the folder of it mounted, as a path
  };

  // The table as it stands now; the Windows build mounts nothing on folders, and has none.
  static VolumePlaces read();

  // `mounts` in the table's order: of two on one folder, the later shows.
  explicit VolumePlaces(std::vector<Mount> mounts) : mounts_(std::move(mounts)) {}

  // The folder the volume holding `path` (absolute, in normal form) is mounted on; without a
  // table, the root of `path`.
  std::string volume_of(std::string_view path) const;
  // What `path` (absolute, in normal form) names on its volume: one text for every name of an
  // item, which meets the places above and below it as paths do. Without a table, `path`.
  std::string place_of(std::string_view path) const;
  // True when a volume is mounted on `path`: a folder, and no link.
  bool is_mount_point(std::string_view path) const;

 private:
  const Mount* holding(std::string_view path) const;

  std::vector<Mount> mounts_;
};

}  // namespace platform
