// What the block headers of a RAR file (RAR 4 or RAR 5) tell before it is unpacked: whether it
// is one part of a multi-volume set, whether its entries are compressed as one stream, and what a
// password guards. The reader here does not tell all of that itself.
#pragma once

#include <set>
#include <string>

#include "common/result.h"

namespace fs_services {

struct RarLayout {
  bool rar = false;                 // the file starts as RAR 4 or RAR 5 does
  bool volume = false;              // one part of a multi-volume set
  bool first_volume = false;        // the part that starts it
  bool more_volumes = false;        // a later part continues it
  bool new_numbering = false;       // parts named name.partN.rar, not name.rar, name.r00, name.r01…
  bool solid = false;               // each entry is compressed on from the one before
  bool names_encrypted = false;     // even its headers need a password
  bool data_encrypted = false;      // some entry's data needs a password
  std::set<std::string> encrypted;  // of RAR 5, the entries whose data needs one, by name
};

// The layout of the RAR file at `path` (only a regular file is opened); a file that does not
// start as RAR does, or whose headers end early, tells what it holds up to there and leaves the
// rest to the reader. Fails only when the file cannot be read.
Result<RarLayout> read_rar_layout(const std::string& path);

}  // namespace fs_services
