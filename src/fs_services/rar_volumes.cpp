#include "fs_services/rar_volumes.h"

#include <cctype>
#include <filesystem>

#include "common/ascii_case.h"
#include "common/path_rules.h"
#include "common/utf8.h"

namespace fs_services {
namespace {

// The digits that end `text`, where they start.
std::size_t digits_start(std::string_view text) {
  std::size_t at = text.size();
  while (at > 0 && common::is_ascii_digit(text[at - 1])) --at;
  return at;
}

// `digits` plus one, as wide as it was unless it overflows it.
std::string incremented(std::string digits) {
  for (std::size_t at = digits.size(); at-- > 0;) {
    if (digits[at] != '9') {
      ++digits[at];
      return digits;
    }
    digits[at] = '0';
  }
  return "1" + digits;
}

std::optional<std::string> next_new_style(const std::string& path) {
  if (!common::ascii_iends_with(path, ".rar")) return std::nullopt;
  const std::string_view stem = std::string_view(path).substr(0, path.size() - 4);
  const std::size_t digits = digits_start(stem);
  if (digits == stem.size() || !common::ascii_iends_with(stem.substr(0, digits), ".part")) return std::nullopt;
  return std::string(stem.substr(0, digits)) + incremented(std::string(stem.substr(digits))) +
         path.substr(path.size() - 4);
}

// Where `path` stands in a set named the old way: name.rar first (0), then name.r00 to name.r99
// (1 to 100), name.s00… (101…): the letter of the extension counts hundreds.
std::optional<std::size_t> old_style_position(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.size() - dot != 4) return std::nullopt;
  const std::string_view extension = std::string_view(path).substr(dot + 1);
  if (common::ascii_iequals(extension, "rar")) return 0;
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(extension[0])));
  if (letter < 'r' || letter > 'z' || !common::is_ascii_digit(extension[1]) || !common::is_ascii_digit(extension[2]))
    return std::nullopt;
  return std::size_t(letter - 'r') * 100 + std::size_t(extension[1] - '0') * 10 + std::size_t(extension[2] - '0') + 1;
}

std::optional<std::string> next_old_style(const std::string& path) {
  const auto position = old_style_position(path);
  if (!position) return std::nullopt;
  const std::size_t next = *position;  // the next part counted from name.r00 (0): name.s00 is 100
  const char letter = static_cast<char>('r' + next / 100);
  if (letter > 'z') return std::nullopt;
  const std::size_t dot = path.rfind('.');
  const bool upper = std::isupper(static_cast<unsigned char>(path[dot + 1])) != 0;
  return path.substr(0, dot + 1) + static_cast<char>(upper ? std::toupper(letter) : letter) +
         std::to_string(100 + next % 100).substr(1);
}

std::string named(const std::string& path) { return common::repair_utf8(common::path_rules::file_name(path)); }

}  // namespace

std::optional<std::string> next_volume_name(const std::string& path, bool new_numbering) {
  return new_numbering ? next_new_style(path) : next_old_style(path);
}

bool named_as_later_old_style_part(const std::string& path) { return old_style_position(path).value_or(0) > 0; }

Result<RarVolumes> gather_rar_volumes(const std::string& path) {
  auto layout = read_rar_layout(path);
  if (!layout) return fail(layout.error());
  RarVolumes volumes{{path}, *layout};
  if (!layout->volume) return volumes;
  if (!layout->first_volume)
    return fail(named(path) + " is a later part of a multi-volume RAR archive: unpack its first part");
  for (RarLayout last = *layout; last.more_volumes;) {
    const auto next = next_volume_name(volumes.parts.back(), layout->new_numbering);
    if (!next)
      return fail("multi-volume RAR archive: " + named(path) +
                  " is not named as a first part, so its next part cannot be found");
    std::error_code error;
    if (!std::filesystem::exists(*next, error))
      return fail("multi-volume RAR archive: its part " + named(*next) + " is missing");
    auto part = read_rar_layout(*next);
    if (!part)
      return fail("multi-volume RAR archive: its part " + named(*next) + " cannot be read: " + part.error().text);
    volumes.parts.push_back(*next);
    volumes.layout.data_encrypted |= part->data_encrypted;
    volumes.layout.encrypted.insert(part->encrypted.begin(), part->encrypted.end());
    last = *part;
  }
  return volumes;
}

}  // namespace fs_services
