#include "fs_services/item_names.h"

#include "common/path_rules.h"
#include "platform/file_identity.h"

namespace fs_services {

std::optional<std::string> name_refusal(std::string_view name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return "Invalid name: " + std::string(name);
  }
  return std::nullopt;
}

bool item_in_the_way(const std::string& source, const std::string& target) {
  using platform::file_identity::Kind;
  return platform::file_identity::inspect(target).kind != Kind::Missing &&
         !platform::file_identity::same_entry(source, target);
}

std::optional<std::string> item_name(std::string_view path) {
  std::string name = common::path_rules::file_name(path);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

}  // namespace fs_services
