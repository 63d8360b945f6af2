// How a Win32 error code is shown to the user, as errno values are on the other build.
#pragma once

#include <string>

namespace platform::win32 {

// The system's message for `code` followed by " (os error N)".
std::string error_text(unsigned long code);
// The same for GetLastError() of the calling thread.
std::string last_error_text();

}  // namespace platform::win32
