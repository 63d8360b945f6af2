// Lower-casing of names, queries, extensions and types: the full Unicode mapping, so that
// lower-cased texts compare by their UTF-8 bytes.
#pragma once

#include <string>
#include <string_view>

namespace fs_services {

// `text` (UTF-8) lower-cased by the full Unicode mapping; invalid bytes become U+FFFD.
std::string lower_case(std::string_view text);

// `lower_case(text)` written into `out`, reusing its storage.
void lower_case_into(std::string_view text, std::string& out);

}  // namespace fs_services
