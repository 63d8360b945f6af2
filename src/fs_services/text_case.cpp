#include "fs_services/text_case.h"

#include <algorithm>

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
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return;
  }
  platform::lower_case_into(text, out);
}

}  // namespace fs_services
