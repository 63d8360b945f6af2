// The running program itself: where its executable lies.
#pragma once

#include <string>

#include "common/result.h"

namespace platform::executable {

// Full path of the running executable, read afresh at every call. Fails with the system
// error's display text.
Result<std::string> current_exe_path();

}  // namespace platform::executable
