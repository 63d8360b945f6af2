#include "fs_services/text_case.h"

#include <algorithm>

#include "common/ascii_case.h"
#include "common/utf8.h"
#include "platform/text_case.h"

namespace fs_services {

std::string lower_case(std::string_view text) {
  std::string lowered;
  lower_case_into(text, lowered);
  return lowered;
}

void lower_case_into(std::string_view text, std::string& out) {
  // Most names are ASCII; they need no trip through UTF-16.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out.assign(text);
    for (char& c : out) c = common::ascii_lower(c);
    return;
  }
  // Bytes that are not UTF-8 stay as they are, so that two such names keep their own keys.
  out.clear();
  std::string lowered;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t valid_end = at;
    while (valid_end < text.size()) {
      const std::size_t length = common::utf8_sequence_length(text, valid_end);
      if (length == 0) break;
      valid_end += length;
    }
    if (at == 0 && valid_end == text.size()) return platform::unicode_lower_case_into(text, out);  // all of it valid
    if (valid_end > at) {
      platform::unicode_lower_case_into(text.substr(at, valid_end - at), lowered);
      out += lowered;
    }
    const std::size_t invalid_end =
        valid_end < text.size() ? valid_end + common::ill_formed_length(text, valid_end) : valid_end;
    out.append(text, valid_end, invalid_end - valid_end);
    at = invalid_end;
  }
}

}  // namespace fs_services
