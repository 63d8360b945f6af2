// Clearing away what a copy killed part-way (a crash, a power cut) left in a folder.
#pragma once

#include <string>

namespace fs_services {

// Removes from `folder` the hidden temporaries of ours whose writing process has ended
// (platform::is_abandoned_temporary: in a folder other machines may share, one of an earlier
// boot goes only after a day, since a clone of this machine may be writing it). Temporaries
// still being written and every other entry stay; failures are ignored.
void remove_abandoned_temporaries(const std::string& folder);

}  // namespace fs_services
