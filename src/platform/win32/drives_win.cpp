#include "platform/drives.h"

#include <windows.h>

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

}  // namespace platform::drives
