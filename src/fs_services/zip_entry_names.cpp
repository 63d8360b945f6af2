#include "fs_services/zip_entry_names.h"

namespace fs_services {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool starts_with_drive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

}  // namespace

bool is_folder_entry_name(std::string_view name) { return !name.empty() && is_separator(name.back()); }

std::optional<std::vector<std::string>> safe_entry_components(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  if (is_separator(name.front()) || starts_with_drive(name)) return std::nullopt;
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= name.size()) {
    std::size_t end = at;
    while (end < name.size() && !is_separator(name[end])) ++end;
    const std::string_view part = name.substr(at, end - at);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    at = end + 1;
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

}  // namespace fs_services
