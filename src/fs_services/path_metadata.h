// Whether a path exists: its metadata, links followed, can be queried.
#pragma once

#include <string>

#include "common/result.h"

namespace fs_services {

// Succeeds when the metadata of `path` (links followed) can be read; fails with the system's
// reason otherwise.
Result<void> query_metadata(const std::string& path);

}  // namespace fs_services
