// The folders on which volumes are mounted, as the system's table of mounts has them: read
// once, the table answers without asking any volume, so one that stopped answering cannot hold
// whoever asks it which entries of a folder lead onto another volume.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class MountPoints {
 public:
  // The table as it stands now; none where the system mounts no volumes on folders.
  static MountPoints read();

  explicit MountPoints(const std::vector<std::string>& paths);

  // The names of the entries of the folder `folder` (a resolved path) on which a volume is
  // mounted, each once.
  std::vector<std::string> names_in(std::string_view folder) const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;  // folder and name, sorted, each once
};

}  // namespace platform
