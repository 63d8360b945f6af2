// The host's stores and markers are replaced through the platform's atomic write.
#pragma once

#include "platform/atomic_file.h"

namespace host {
using platform::write_file_atomically;
}  // namespace host
