// Clearing away what a copy killed part-way (a crash, a power cut) left in a folder.
#pragma once

#include <string>

namespace fs_services {

// Removes from `folder` the hidden temporaries of ours whose writing process has ended.
// Temporaries still being written and every other entry stay; failures are ignored.
void remove_abandoned_temporaries(const std::string& folder);

}  // namespace fs_services
