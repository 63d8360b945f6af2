#include "fs_services/numbered_name.h"

#include <string_view>

#include "common/path_rules.h"
#include "platform/file_ops.h"

namespace fs_services {
namespace {

bool continues_a_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The first bytes of `text`, at most `limit`, ending before a character, not inside one.
std::string_view leading_part(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && continues_a_character(text[end])) --end;
  return text.substr(0, end);
}

}  // namespace

std::string numbered_name(const std::string& name, std::uint64_t n, std::size_t limit) {
  const auto dot = name.rfind('.');
  std::string_view stem = name;
  std::string_view extension;
  if (dot != std::string::npos && dot != 0) {
    stem = std::string_view(name).substr(0, dot);
    extension = std::string_view(name).substr(dot);
  }
  const std::string number = " (" + std::to_string(n) + ")";
  // An extension that leaves no room for a stem is shortened as part of it.
  if (number.size() + extension.size() >= limit) {
    stem = name;
    extension = {};
  }
  const std::size_t room = limit > number.size() + extension.size() ? limit - number.size() - extension.size() : 0;
  std::string numbered(leading_part(stem, room));
  numbered.append(number).append(extension);
  return numbered;
}

std::string NumberedNames::next() {
  if (limit_ == 0) limit_ = platform::longest_name_in(folder_);
  return common::path_rules::join(folder_, numbered_name(name_, number_++, limit_));
}

}  // namespace fs_services
