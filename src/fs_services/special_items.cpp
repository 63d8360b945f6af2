/*
 * Maps an item's kind to the phrase saying why archives leave it out.
 */
#include "fs_services/special_items.h"

namespace fs_services {

const char* special_item_reason(platform::packed_item::Kind kind) {
  using platform::packed_item::Kind;
  switch (kind) {
    case Kind::Pipe: return "pipes (FIFOs), which hold no data to store";
    case Kind::Device: return "devices, which hold no data to store";
    case Kind::Socket: return "sockets, which hold no data to store";
    case Kind::Other: return "items that are neither files, folders nor links";
    // Missing items and broken links give null too, so null does not prove that there is something
    // to read.
    case Kind::Missing:
    case Kind::File:
    case Kind::Folder:
    case Kind::Link:
    case Kind::BrokenLink: return nullptr;
  }
  return nullptr;
}

}  // namespace fs_services
