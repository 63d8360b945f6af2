#include "platform/drives.h"

#include <windows.h>

#include <algorithm>

#include "common/path_rules.h"

namespace platform::drives {

std::vector<Volume> list_volumes() {
  std::vector<Volume> volumes;
  const DWORD letters = GetLogicalDrives();
  for (int index = 0; index < 26; ++index) {
    if ((letters & (1u << index)) == 0) continue;
    const std::string letter(1, static_cast<char>('A' + index));
    volumes.push_back(Volume{"Disk (" + letter + ":)", letter + ":\\"});
  }
  return volumes;
}

// A drive letter or a share is one volume; folders mounted inside one are not told apart here.
std::vector<std::string> volumes_of(const std::vector<std::string>& paths) {
  std::vector<std::string> volumes;
  for (const auto& path : paths) {
    std::string root = common::path_rules::root_of(path);
    if (!root.empty() && std::find(volumes.begin(), volumes.end(), root) == volumes.end())
      volumes.push_back(std::move(root));
  }
  return volumes;
}

}  // namespace platform::drives
