// The kind word of an extension ("code", "image", ...), the same words the page uses.
#pragma once

#include <string>
#include <string_view>

namespace fs_services {

// The kind of `extension` (no dot, any case); "file" when no kind lists it.
std::string get_file_icon_type(std::string_view extension);

}  // namespace fs_services
