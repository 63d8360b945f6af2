#include "fs_services/zip_entry_names.h"

namespace fs_services {
namespace {

bool is_separator(char c, Backslash backslash) { return c == '/' || (c == '\\' && backslash == Backslash::Separates); }

bool starts_with_drive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// The components of a relative name, empty ones and "." left out; none for NUL, a root or a drive.
std::optional<std::vector<std::string_view>> relative_components(std::string_view name, Backslash backslash) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  // A leading "\" roots a name on Windows, whichever way the archive reads it.
  if (name.front() == '/' || name.front() == '\\' || starts_with_drive(name)) return std::nullopt;
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (at <= name.size()) {
    std::size_t end = at;
    while (end < name.size() && !is_separator(name[end], backslash)) ++end;
    const std::string_view part = name.substr(at, end - at);
    if (!part.empty() && part != ".") parts.push_back(part);
    at = end + 1;
  }
  return parts;
}

}  // namespace

bool is_folder_entry_name(std::string_view name, Backslash backslash) {
  return !name.empty() && is_separator(name.back(), backslash);
}

std::optional<std::vector<std::string>> safe_entry_components(std::string_view name, Backslash backslash) {
  const auto components = relative_components(name, backslash);
  if (!components) return std::nullopt;
  std::vector<std::string> parts;
  for (const auto part : *components) {
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else {
      parts.emplace_back(part);
    }
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

std::optional<std::string> confined_link_target(const std::vector<std::string>& link_parts, std::string_view target,
                                                Backslash backslash) {
  const auto components = relative_components(target, backslash);
  if (!components || link_parts.empty()) return std::nullopt;
  // The link's own folders are real ones, so climbing them stays inside; a ".." after a name
  // could climb out of whatever that name turns out to be (another link), so it is refused.
  std::size_t climbs = 0;
  std::string text;
  for (const auto part : *components) {
    if (part == "..") {
      if (!text.empty() || ++climbs > link_parts.size() - 1) return std::nullopt;
      continue;
    }
    text += (text.empty() ? "" : "/") + std::string(part);
  }
  std::string climbing;
  for (std::size_t i = 0; i < climbs; ++i) climbing += "../";
  if (text.empty()) return climbing.empty() ? std::string(".") : climbing.substr(0, climbing.size() - 1);
  return climbing + text;
}

}  // namespace fs_services
