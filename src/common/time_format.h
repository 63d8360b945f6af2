// Local date and time texts with strftime patterns.
#pragma once

#include <chrono>
#include <string>

namespace common {

// `instant` in the computer's local time (the offset in force at that instant), by `pattern`.
std::string format_local_time(std::chrono::system_clock::time_point instant, const char* pattern);

// Now, in local time, by `pattern`.
std::string format_local_now(const char* pattern);

}  // namespace common
