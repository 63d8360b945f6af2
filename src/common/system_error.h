// How a system error is shown to the user: its message, then " (os error N)".
#pragma once

#include <string>
#include <system_error>

namespace common {

// Display text of the errno value `code`, e.g. "No such file or directory (os error 2)".
std::string system_error_text(int code);

// The same for an error_code from the standard library; categories other than the system's
// keep their own message.
std::string system_error_text(const std::error_code& error);

// Display text of the calling thread's current errno.
std::string last_system_error_text();

}  // namespace common
