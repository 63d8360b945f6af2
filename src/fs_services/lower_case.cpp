/*
 * Converts UTF-8 to ICU's UTF-16 string, lower-cases it there and converts the result back to
 * UTF-8.
 */
#include "fs_services/lower_case.h"

#include <unicode/unistr.h>

namespace fs_services {

std::string lower_case(std::string_view text) {
  std::string lowered;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
      .toLower()
      .toUTF8String(lowered);
  return lowered;
}

}  // namespace fs_services
