// Setting when an item was last changed (its access time with it), never through a link: on
// an open handle, or by its path.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>

namespace platform::file_times {

// Gives the item open as `item` (with the right to write its attributes) the time `modified`;
// false, the last error set, where it cannot.
bool set_modified(HANDLE item, std::chrono::system_clock::time_point modified);
// The same for the item at `path` (long form); a link there gets the time itself.
bool set_modified(const std::wstring& path, std::chrono::system_clock::time_point modified);

}  // namespace platform::file_times
