// Content types by file name extension: the page's own files and the local media it shows.
#pragma once

#include <optional>
#include <string_view>

namespace context {

// The content type for `path` by its extension (case-insensitive); "application/octet-stream"
// for an unknown or missing extension.
std::string_view mime_type_for_path(std::string_view path);

// The content type for `path` when its extension names an image, a video or a sound; nothing
// for any other file.
std::optional<std::string_view> media_type_for_path(std::string_view path);

}  // namespace context
