// Items no archive here holds, because they hold no data to store: pipes, devices, sockets.
#pragma once

#include "platform/packed_item.h"

namespace fs_services {

// Why an item of `kind` is left out of every archive (a plural English phrase), or nothing
// for a kind that archives hold.
const char* special_item_reason(platform::packed_item::Kind kind);

}  // namespace fs_services
