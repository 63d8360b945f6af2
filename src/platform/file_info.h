// Metadata of one file-system item, as the command bodies need it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"

namespace platform {

enum class FileKind { File, Directory, Symlink, Other };

// Identity of an item on this machine: two paths with equal ids are the same item.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// A file's time as file systems keep it: whole seconds since 1970 (UTC) and the nanoseconds past
// them, apart, as one 64-bit count of nanoseconds ends in 2262 and file systems keep later dates.
struct FileTime {
  std::chrono::sys_seconds seconds{};
  std::uint32_t nanoseconds = 0;  // below one second
  friend auto operator<=>(const FileTime&, const FileTime&) = default;
};

struct FileInfo {
  FileKind kind = FileKind::Other;
  std::uint64_t size = 0;
  FileTime modified;
  // None when the file system keeps no creation time.
  std::optional<FileTime> created;
  // The system's read-only mark (here: the owner may not write).
  bool readonly = false;
  // The system's hidden mark (here: a name beginning with "."; through a link, the link's own
  // name or its final target's name).
  bool hidden = false;
  FileId id;
};

enum class Links { Follow, DontFollow };

// Metadata of `path`; fails with the system's error text (an empty path: no such file).
Result<FileInfo> query_file_info(const std::string& path, Links links);

// True when `path` exists with links followed (a dangling link does not).
bool path_exists(const std::string& path);

// True when `path`, links followed, is a folder.
bool is_folder(const std::string& path);

}  // namespace platform
