// Lower-casing of names, queries, extensions and types, so that lower-cased texts compare by
// their UTF-8 bytes. Beyond ASCII it is the system's own mapping (platform/text_case.h).
#pragma once

#include <string>
#include <string_view>

namespace fs_services {

// `text` (UTF-8) lower-cased; bytes that are not valid UTF-8 are kept as they are.
std::string lower_case(std::string_view text);

// `lower_case(text)` written into `out`, reusing its storage.
void lower_case_into(std::string_view text, std::string& out);

}  // namespace fs_services
