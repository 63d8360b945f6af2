// When an item was last changed: read from what `stat` gives, and set (its access time with
// it) never through a link, on an open descriptor or on an entry of an open folder.
#pragma once

#include <time.h>

#include <chrono>
#include <string>

namespace platform::file_times {

// A time as `stat` gives it, as the system clock's.
std::chrono::system_clock::time_point to_time_point(const timespec& time);

// Gives the item open as `fd` the time `modified`; false, errno set, where it cannot.
bool set_modified(int fd, std::chrono::system_clock::time_point modified);
// The same for the entry `name` of the folder open as `folder`; a link there gets the time itself.
bool set_modified_at(int folder, const std::string& name, std::chrono::system_clock::time_point modified);

}  // namespace platform::file_times
