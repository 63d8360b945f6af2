#include "fs_services/reveal_target.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/path_rules.h"
#include "fs_services/text_case.h"
#include "fs_services/shell_link_reader.h"
#include "platform/file_info.h"

namespace fs_services {
namespace {

bool is_shortcut_name(const std::string& path) {
  const std::string lowered = lower_case(path);
  return lowered.size() >= 4 && lowered.ends_with(".lnk");
}

// Shortcuts store Windows paths; a link lying on a POSIX file system gets them in its own form.
std::string in_form_of(std::string relative, const std::string& link_dir) {
  if (!common::path_rules::is_windows_form(link_dir)) std::replace(relative.begin(), relative.end(), '\\', '/');
  return relative;
}

// The link's relative path, resolved against the link's folder, when it leads somewhere.
std::optional<std::string> resolve_relative(const std::string& link_path, const std::string& relative) {
  const auto link_dir = common::path_rules::parent(link_path);
  if (!link_dir) return std::nullopt;
  std::error_code error;
  const auto resolved =
      std::filesystem::canonical(common::path_rules::join(*link_dir, in_form_of(relative, *link_dir)), error);
  if (error) return std::nullopt;
  return resolved.string();
}

// The item a readable shortcut at `path` points at, or `path` itself when nothing it names exists.
std::string shortcut_target(const std::string& path, const fs_services::shell_link::ShellLink& link) {
  if (link.relative_path) {
    if (auto resolved = resolve_relative(path, *link.relative_path); resolved && *resolved != path) return *resolved;
  }
  if (link.local_base_path) {
    // The suffix completes the base path; it is empty for links to local items.
    const std::string full = *link.local_base_path + link.common_path_suffix.value_or("");
    if (std::filesystem::path(full).is_absolute() && platform::path_exists(full)) return full;
  }
  return path;
}

}  // namespace

void to_json(Json& json, const RevealTarget& target) { json = Json{{"dir", target.dir}, {"select", target.select}}; }

Result<RevealTarget> resolve_reveal_target(const std::string& path) {
  std::string target = path;
  if (is_shortcut_name(path)) {
    if (auto link = fs_services::shell_link::read_file(path)) target = shortcut_target(path, *link);
  }
  if (auto dir = common::path_rules::parent(target)) return RevealTarget{*dir, target};
  // A bare name lies in the current folder, which has no text of its own.
  if (!common::path_rules::file_name(target).empty()) return RevealTarget{"", target};
  return fail("No parent directory");
}

}  // namespace fs_services
