// Content types by file name extension: the one table behind the file list's types, the
// page's own files and the local media the page shows.
#pragma once

#include <optional>
#include <string_view>

namespace common::mime_table {

// The type listed for `extension` (no dot; any letter case), or nothing.
std::optional<std::string_view> type_of_extension(std::string_view extension);

}  // namespace common::mime_table
