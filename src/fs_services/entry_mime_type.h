// MIME types of file entries, by file name extension.
#pragma once

#include <string_view>

namespace fs_services {

// The type for the lower-cased `extension` (no dot), "application/octet-stream" when unknown.
std::string_view mime_type_of_extension(std::string_view extension);

}  // namespace fs_services
