// Letter case of ASCII letters alone, for names whose rules are ASCII (file endings, device
// names, desktop names); every other byte stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace install {

inline std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

}  // namespace install
