// Whether copying a folder would write inside that folder itself, through its own path or
// through a link standing where the copy goes.
#pragma once

#include <string>

namespace fs_services {

// True when `path`, its links resolved, is the folder `folder` or lies below it.
bool resolves_within(const std::string& path, const std::string& folder);

// True when copying the folder `source` to `target` (merging into what is there) would write
// below `source`: `target`, its links resolved, is `source` or lies below it, or so does a
// folder already at the target that the merge writes into. Reads only.
bool writes_into_source(const std::string& source, const std::string& target);

// The failure of a copy that `writes_into_source` refuses.
inline constexpr const char* copy_into_itself_error = "Cannot copy a folder into itself";

}  // namespace fs_services
