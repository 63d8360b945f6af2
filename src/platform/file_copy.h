// Copying one file's bytes or one link, the fastest way the system offers, so that a target
// is never seen half-written: the bytes go to an unnamed file in the target's folder (or,
// where the file system has none, a hidden temporary beside the target), which takes the
// target's place only once complete.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <tl/expected.hpp>

#include "common/result.h"
#include "platform/entry_target.h"
#include "platform/item_times.h"

namespace platform::file_copy {

// Where a copy failed, so that callers can word the message.
enum class Stage { Open, Create, Read, Write };

struct Failure {
  Stage stage;
  std::string cause;  // the system's error text
};

// Taken: `to` replaces nothing and every name it offered was taken; nothing was made.
enum class Outcome { Completed, Stopped, Taken };

struct Observer {
  // Asked before each chunk; true stops the copy and discards the temporary file.
  std::function<bool()> stop_requested;
  // Told the byte count of each chunk once it is written.
  std::function<void(std::uint64_t)> chunk_written;
};

// Bytes moved per chunk (and thus between two stop checks).
inline constexpr std::uint64_t chunk_size = 1024 * 1024;

// Copies the contents of the file `from` to `to` once all bytes are written: replacing what is
// at its path, or, where it replaces nothing, at the first of its names that is free then.
// The new file has the source's permission bits (less the process mask) and the `kept` ones of
// its times as they were before the copy read it (a file system that cannot take them still
// gets the file); the source's holes stay holes. Nothing is left at `to`'s temporary name
// after a failure or a stop. A source written to while it is read is copied again, so the
// target never mixes old and new bytes; one that keeps changing fails at the Read stage.
tl::expected<Outcome, Failure> copy_file(const std::string& from, const EntryTarget& to, const Observer& observer,
                                         item_times::Kept kept = item_times::Kept::Modification);

// Makes `to` a link to what the link `from` points at: Completed, or Taken as for copy_file.
// The new link takes the `kept` ones of the old one's own times where the file system lets it.
Result<Outcome> copy_link(const std::string& from, const EntryTarget& to,
                          item_times::Kept kept = item_times::Kept::Modification);

// What copy_special did with an entry that is neither a file, a folder nor a link.
struct SpecialCopy {
  bool made = false;
  std::string reason;  // why it was left out, when not made
  bool taken = false;  // not made: as Outcome::Taken
};

// Makes a FIFO at `to` for the FIFO `from` (with its permission bits, less the process mask,
// and the `kept` ones of its times), placed as copy_file places a file. Anything else (a
// device, a socket) holds nothing a copy could carry: it is left out, and the answer says why.
Result<SpecialCopy> copy_special(const std::string& from, const EntryTarget& to,
                                 item_times::Kept kept = item_times::Kept::Modification);

}  // namespace platform::file_copy
