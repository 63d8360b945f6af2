// A private folder held by its descriptor, for what the system reaches only through a
// descriptor or a path (a socket's address), so that nothing in it is reached by its path again.
#pragma once

#include <string>

#include "common/result.h"
#include "platform/confined_folder.h"
#include "platform/posix/posix_fd.h"

namespace platform::posix {

// The folder `path` (a link there is refused, not followed), open and held to being the user's
// alone under `rule`; fails with what keeps it from that ("belongs to another account", …), as
// confined_folder::private_folder_objection words it.
Result<UniqueFd> open_private_folder(const std::string& path, confined_folder::PrivateRule rule);

}  // namespace platform::posix
