// What the attributes and times of Win32 file records mean to the rest of the program.
#pragma once

#include <windows.h>

#include <chrono>

#include "platform/file_info.h"

namespace platform::win32 {

// A FILETIME (100 ns ticks since 1601) as the system clock's time.
std::chrono::system_clock::time_point to_time_point(const FILETIME& time);
// True for the reparse points that are links (symbolic links, junctions). Wine reports a link's
// tag as 0, so an unknown tag of 0 counts as a link; other tags (cloud placeholders,
// deduplicated files) are the item itself.
bool is_link(DWORD attributes, DWORD reparse_tag);
// The kind an item with these attributes has, links not followed.
FileKind kind_of(DWORD attributes, DWORD reparse_tag);

}  // namespace platform::win32
