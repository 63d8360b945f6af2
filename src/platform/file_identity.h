// What kind of thing a path names, and whether two paths name the same one, without
// following links.
#pragma once

#include <cstdint>
#include <string>

namespace platform::file_identity {

enum class Kind { Missing, File, Folder, Link, Other };

struct Entry {
  Kind kind = Kind::Missing;
  std::uint64_t size = 0;  // bytes of a file; 0 for anything else
};

// The entry at `path` itself (a link is reported as a link).
Entry inspect(const std::string& path);

// True when both paths name the same object in the file system (a link and its target differ;
// two hard links of one file are the same).
bool same_entry(const std::string& a, const std::string& b);

}  // namespace platform::file_identity
