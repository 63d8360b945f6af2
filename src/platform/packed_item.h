// An item as an archive records it: its kind, its mode, its date and, for a link, its target.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_info.h"

namespace platform::packed_item {

enum class Kind { Missing, File, Folder, Link, Pipe, Device, Socket, Other, BrokenLink };

struct Item {
  Kind kind = Kind::Missing;
  // The Unix type and permission bits, as a zip entry's external attributes carry them.
  std::uint32_t mode = 0;
  std::uint64_t size = 0;     // bytes of a file
  std::string link_target;    // a link's target as it is written
  bool through_link = false;  // a file or folder reached through a link
  FileTime modified;
};

// The item at `path`. Here (Unix) a link is a link and keeps its target, and each item its own
// mode. In the Windows build archives hold no links: a link is what it leads to
// (`through_link`), a link that leads nowhere is a BrokenLink, and modes are 0644 and 0755.
Item inspect(const std::string& path);

}  // namespace platform::packed_item
