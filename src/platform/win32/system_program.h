// Starting the system's own programs (the installer service, the shell's icon cache tool) and
// downloaded installers: by absolute path only, never looked up in the program's own folder or
// the working folder, and with no handle of ours inherited.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace platform::win32 {

// `name` in the Windows system folder; "program not found" when it is not there.
Result<std::string> system_program(std::string_view name);

// Starts the program at the absolute `program` with `arguments`, in the program's environment
// and working folder, inheriting no handle, and does not wait for it.
Result<void> start_program(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform::win32
