// Lower-casing of names and extensions by the full Unicode mapping.
#pragma once

#include <string>
#include <string_view>

namespace fs_services {

// `text` (UTF-8) with the full Unicode lower-case mapping applied.
std::string lower_case(std::string_view text);

}  // namespace fs_services
