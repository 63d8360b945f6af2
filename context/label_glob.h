// Glob patterns over window and web-view labels.
#pragma once

#include <string_view>

namespace context {

// True when `pattern` matches the whole of `label`, case-sensitively; "*" in the pattern
// stands for any run of characters, including none. No other character is special.
bool label_matches(std::string_view pattern, std::string_view label);

}  // namespace context
