// Feeds arbitrary entry names and link texts to the zip name rules: a name they accept must stay
// below the destination whatever the file system makes of it, and so must a link they accept.
// The first byte chooses how "\" is read.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <string>
#include <string_view>

#include "fs_services/zip_entry_names.h"

using fs_services::Backslash;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Backslash backslash = (data[0] & 1) != 0 ? Backslash::Letter : Backslash::Separates;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  // A name, then after the first NUL a link text for it.
  const auto split = input.find('\0');
  const std::string_view name = input.substr(0, split);
  const auto parts = fs_services::safe_entry_components(name, backslash);
  (void)fs_services::is_folder_entry_name(name, backslash);
  if (!parts) return 0;
  if (parts->empty()) __builtin_trap();
  const std::string_view forbidden =
      backslash == Backslash::Letter ? std::string_view("/\0", 2) : std::string_view("/\\\0", 3);
  for (const auto& part : *parts) {
    // No component may climb, stay in place, be empty or hide a separator or a NUL.
    if (part.empty() || part == "." || part == "..") __builtin_trap();
    if (part.find_first_of(forbidden) != std::string::npos) __builtin_trap();
  }
  if (split == std::string_view::npos) return 0;
  const auto target = fs_services::confined_link_target(*parts, input.substr(split + 1), backslash);
  if (!target) return 0;
  // Climbs only at the start, no higher than the link's own folder, then plain names.
  std::size_t climbs = 0;
  std::string_view rest = *target;
  while (rest.starts_with("../") || rest == "..") {
    ++climbs;
    rest.remove_prefix(rest.size() >= 3 ? 3 : 2);
  }
  if (climbs > parts->size() - 1 || rest.starts_with("/") || rest.find('\0') != std::string_view::npos)
    __builtin_trap();
  for (std::size_t at = 0; at <= rest.size();) {
    const std::size_t end = std::min(rest.find('/', at), rest.size());
    const std::string_view part = rest.substr(at, end - at);
    if (part == ".." || (part.empty() && !rest.empty()) || (part == "." && rest != ".")) __builtin_trap();
    at = end + 1;
  }
  return 0;
}
