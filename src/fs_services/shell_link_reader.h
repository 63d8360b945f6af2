// Reads Windows shortcut (.lnk) files by their published binary layout, on any platform. Every
// size and offset in the file is checked against the bytes actually there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace fs_services::shell_link {

// What a shortcut says about its target; texts are UTF-8.
struct ShellLink {
  std::optional<std::string> relative_path;       // string data: the target relative to the link
  std::optional<std::string> local_base_path;     // link information: the ANSI local base path
  std::optional<std::string> common_path_suffix;  // link information: appended to the base path
};

// Parses the bytes of a shortcut file; fails with a short reason when they are not one.
Result<ShellLink> parse(std::string_view bytes);

// Reads and parses the shortcut file at `path`; fails when it cannot be read or parsed.
Result<ShellLink> read_file(const std::string& path);

}  // namespace fs_services::shell_link
