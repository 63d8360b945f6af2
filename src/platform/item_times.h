// The access and modification times of one entry (a link's own, never its target's), read and
// set to the finest step the file system keeps, so that copies and moves can carry them over.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.h"

namespace platform::item_times {

// A moment as the file system keeps it: whole seconds since 1970 (UTC) and the nanoseconds after.
struct Instant {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  friend bool operator==(const Instant&, const Instant&) = default;
};

struct Times {
  Instant accessed;
  Instant modified;
};

// What a new entry takes of its source's times: a copy the modification time (its access time
// is its own), a move both.
enum class Kept { Modification, ModificationAndAccess };

// The times of the entry at `path`.
Result<Times> read(const std::string& path);

// Gives the entry at `path` the `kept` ones of `times`.
Result<void> apply(const std::string& path, const Times& times, Kept kept);

}  // namespace platform::item_times
