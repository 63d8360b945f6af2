// What the attributes and times of Win32 file records mean to the rest of the program.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "platform/file_info.h"

namespace platform::win32 {

// A FILETIME (100 ns ticks since 1601) as a file time.
FileTime to_file_time(const FILETIME& time);
// A file time as the system clock's time, where that holds it (1678 to 2261).
std::chrono::system_clock::time_point to_time_point(const FileTime& time);
// The system clock's time as a FILETIME, to the 100 ns tick.
FILETIME to_filetime(std::chrono::system_clock::time_point time);
// True for the reparse points that are links (symbolic links, junctions). Wine reports a link's
// tag as 0, so an unknown tag of 0 counts as a link; other tags (cloud placeholders,
// deduplicated files) are the item itself.
bool is_link(DWORD attributes, DWORD reparse_tag);
// The kind an item with these attributes has, links not followed.
FileKind kind_of(DWORD attributes, DWORD reparse_tag);
struct EntryAttributes {
  DWORD attributes;
  DWORD reparse_tag;  // 0 unless the entry is a reparse point
};
// The attributes of `path`'s own directory entry (a long path), which carries the reparse tag
// that Wine leaves out of a handle's record; none when there is no such entry.
std::optional<EntryAttributes> entry_attributes(const std::wstring& path);
// The metadata in a handle's record; the kind is the caller's, as the record has no reparse tag.
FileInfo info_of_record(const BY_HANDLE_FILE_INFORMATION& record, FileKind kind);

}  // namespace platform::win32
