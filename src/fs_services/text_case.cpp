#include "fs_services/text_case.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace fs_services {

std::string lower_case(std::string_view text) {
  std::string lowered;
  lower_case_into(text, lowered);
  return lowered;
}

void lower_case_into(std::string_view text, std::string& out) {
  out.clear();
  // Most names are ASCII; they need no trip through UTF-16.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out.append(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return;
  }
  icu::UnicodeString wide = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  wide.toLower(icu::Locale::getRoot());
  wide.toUTF8String(out);
}

}  // namespace fs_services
