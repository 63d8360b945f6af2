// The items of the trash that a restore looks among, asked of as few volumes as can be: the bin
// of each item's handle alone; for an item without one, the user's own bin, and the bins of the
// other volumes each only until the deadline a listing gives the volumes mounted on its entries,
// so that a volume that stopped answering holds only the calls that need it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "common/result.h"
#include "fs_services/mount_point_queries.h"
#include "platform/trash.h"

namespace fs_services {

// `handles`: the handle of each item looked for, the empty text where it has none. Oldest
// deletion first.
Result<std::vector<platform::trash::Item>> trash_items_for(const std::vector<std::string>& handles,
                                                           std::chrono::milliseconds wait = mount_point_wait);

}  // namespace fs_services
