// Decoding of the %XX escapes of a URL path.
#pragma once

#include <string>
#include <string_view>

namespace context {

// The value of one hexadecimal digit, or -1 for any other character.
int hex_digit_value(char c);

// `text` with every "%" followed by two hexadecimal digits replaced by that byte; any other
// "%" is kept as it is. "+" stays "+" (paths are not form data).
std::string percent_decode(std::string_view text);

}  // namespace context
