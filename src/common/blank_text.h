// Telling texts that hold nothing but white space.
#pragma once

#include <string_view>

namespace common {

// True when valid UTF-8 `text` is empty or holds only Unicode white space.
bool is_blank(std::string_view text);

}  // namespace common
