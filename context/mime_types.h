// Content types of the page's own files, by file name extension.
#pragma once

#include <string_view>

namespace context {

// The content type for `path` by its extension (case-insensitive); "application/octet-stream"
// for an unknown or missing extension.
std::string_view mime_type_for_path(std::string_view path);

}  // namespace context
