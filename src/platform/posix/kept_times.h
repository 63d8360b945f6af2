// The times a new entry takes of its source, as utimensat and futimens take them.
#pragma once

#include <sys/stat.h>

#include <array>

#include "platform/item_times.h"

namespace platform::posix {

// Access and modification time, the access time now where only the modification time is
// kept: a new entry's own, and said outright, since some drivers (exFAT's, FAT's) drop a
// modification time that comes with an access time left as it is.
inline std::array<timespec, 2> kept_times(const timespec& accessed, const timespec& modified, item_times::Kept kept) {
  return {kept == item_times::Kept::ModificationAndAccess ? accessed : timespec{0, UTIME_NOW}, modified};
}

// The `kept` ones of the times in `source`.
inline std::array<timespec, 2> kept_times(const struct stat& source, item_times::Kept kept) {
  return kept_times(source.st_atim, source.st_mtim, kept);
}

}  // namespace platform::posix
