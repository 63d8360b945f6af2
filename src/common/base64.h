// Standard base64 (RFC 4648 alphabet, "=" padding).
#pragma once

#include <string>
#include <string_view>

namespace common {

// `bytes` in base64 with "=" fill to a multiple of four characters.
std::string base64_encode(std::string_view bytes);

}  // namespace common
