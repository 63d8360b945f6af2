// Lower-casing of UTF-8 text by the system's Unicode tables. They differ where a capital has no
// one-to-one small form: ICU (Debian) maps U+0130 to "i" + U+0307 and a word's last sigma to
// "ς"; Windows' LCMapStringEx maps one UTF-16 unit to one, so U+0130 is not expanded and every
// sigma becomes "σ".
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `text` lower-cased into `out` (its content replaced); invalid bytes become U+FFFD, so a caller
// that keeps them hands over only the valid runs.
void unicode_lower_case_into(std::string_view text, std::string& out);

}  // namespace platform
