// The user's trash: the Recycle Bin on Windows, the freedesktop Trash here (the home trash and
// one per volume), shared with the desktop's other programs.
#pragma once

#include <cstdint>
#include <optional>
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
// when no trash can be had there. Never deletes for good. Answers the `handle` that `items_in`
// gives the item, or the empty text where the trash names its items only when listing them.
Result<std::string> send(const std::string& path);

// One of the bins the trash keeps items in: here the home bin or the bin of one volume, on
// Windows the Recycle Bin.
struct Bin {
  std::string place;  // the home bin's folder, the top folder of the volume, the Recycle Bin's name
  bool home = false;  // the user's own bin (here the home bin, on Windows the Recycle Bin)
};

// Every bin that may hold this user's items, the own bin first; told from the system's tables
// alone: no volume is asked, so one that stopped answering holds no caller.
std::vector<Bin> bins();

// The bin that keeps the item of `handle` (as `send` answers it and `items_in` gives it), told
// without asking its volume; none when the handle names no bin of this user.
std::optional<Bin> bin_of(const std::string& handle);

// Every item in `bin`, oldest deletion first: asks its volume.
Result<std::vector<Item>> items_in(const Bin& bin);

// Puts each of `items` back where it was deleted from, creating missing parent folders. Fails
// before moving anything when one of those places is taken, and never replaces what appears
// there meanwhile.
Result<void> restore(const std::vector<Item>& items);

}  // namespace platform::trash
