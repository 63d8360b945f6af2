// Clearing away what a copy killed part-way (a crash, a power cut) left in a folder.
#pragma once

#include <functional>
#include <string>

#include "platform/dir_listing.h"

namespace fs_services {

// Calls `found` with the open `folder` and the name of each hidden temporary of ours there
// (a file or a link of the user's own whose writing process has ended:
// platform::is_abandoned_temporary; in a folder other machines may share, one of an earlier
// boot counts only after a day, since a clone of this machine may be writing it).
void for_each_abandoned_temporary(const platform::Directory& folder,
                                  const std::function<void(const platform::Directory&, const std::string&)>& found);
// The same in the folder `path`, a link there followed.
void for_each_abandoned_temporary(const std::string& path,
                                  const std::function<void(const platform::Directory&, const std::string&)>& found);

// Removes from the folder the hidden temporaries of ours whose writing process has ended.
// Temporaries still being written and every other entry stay; failures are ignored.
void remove_abandoned_temporaries(const platform::Directory& folder);
void remove_abandoned_temporaries(const std::string& path);

}  // namespace fs_services
