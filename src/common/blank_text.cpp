#include "blank_text.h"

#include <algorithm>
#include <utility>

namespace common {

namespace {

// Code point at the start of `text` and its length in bytes (text is valid UTF-8).
std::pair<char32_t, std::size_t> first_code_point(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length && i < text.size(); ++i) value = (value << 6) | (byte(i) & 0x3F);
  return {value, length};
}

// The White_Space property of Unicode.
bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

bool is_blank(std::string_view text) {
  while (!text.empty()) {
    const auto [code_point, length] = first_code_point(text);
    if (!is_unicode_space(code_point)) return false;
    text.remove_prefix(std::min(length, text.size()));
  }
  return true;
}

}  // namespace common
