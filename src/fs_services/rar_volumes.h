// The parts of a multi-volume RAR archive, found beside its first by the names RAR gives them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "fs_services/rar_layout.h"

namespace fs_services {

// The name RAR gives the part after `path` in a set named the new way (name.part1.rar,
// name.part2.rar…: the number keeps its width) or the old way (name.rar, name.r00, name.r01…,
// name.r99, name.s00…); none when `path` is not named so.
std::optional<std::string> next_volume_name(const std::string& path, bool new_numbering);

// True when `path` is named as a later part of a set named the old way: name.r00 to name.r99,
// name.s00… (which other formats' files may be named too).
bool named_as_later_old_style_part(const std::string& path);

struct RarVolumes {
  std::vector<std::string> parts;  // in order, the first one first
  RarLayout layout;                // of all parts together
};

// The archive at `path` with the parts that continue it. Fails naming a part that is missing,
// or when `path` is not the first part of its set.
Result<RarVolumes> gather_rar_volumes(const std::string& path);

}  // namespace fs_services
