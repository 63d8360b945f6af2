// The user's trash: the Recycle Bin on Windows, the freedesktop Trash here (the home trash and
// one per volume), shared with the desktop's other programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"

namespace platform::trash {

struct Item {
  std::string name;             // the item's name when it was deleted
  std::string original_path;    // where it was deleted from
  std::int64_t deleted_at = 0;  // seconds since 1970
  std::string handle;           // where the trash keeps it: the item's identity there
};

// Moves `path` (made absolute first) to the trash of its volume; fails, touching nothing,
// when no trash can be had there. Never deletes for good. Answers the `handle` that `list`
// gives the item, or the empty text where the trash names its items only when listing them.
Result<std::string> send(const std::string& path);

// Every item in the trashes of this user, oldest deletion first.
Result<std::vector<Item>> list();

// Puts each of `items` back where it was deleted from, creating missing parent folders. Fails
// before moving anything when one of those places is taken, and never replaces what appears
// there meanwhile.
Result<void> restore(const std::vector<Item>& items);

}  // namespace platform::trash
