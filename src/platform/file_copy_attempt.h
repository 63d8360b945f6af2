// One attempt of file_copy::copy_file, as each platform makes it; copy_file retries it while
// the source changes.
#pragma once

#include <string>

#include "platform/file_copy.h"

namespace platform::file_copy {

// Copies once; `changed` tells whether the source was written to while it was read, in which
// case nothing is put in place and nothing is left at the temporary name.
tl::expected<Outcome, Failure> copy_once(const std::string& from, const EntryTarget& to, const Observer& observer,
                                         item_times::Kept kept, bool& changed);

}  // namespace platform::file_copy
