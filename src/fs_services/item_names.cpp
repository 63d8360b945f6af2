/*
 * Checks names around disk operations: refuses one that is no plain name, rewords a too-long
 * failure with the folder's limit, and tells whether a different item already stands at a target.
 */
#include "fs_services/item_names.h"

#include "common/path_rules.h"
#include "platform/file_identity.h"
#include "platform/file_ops.h"

namespace fs_services {

std::optional<std::string> name_refusal(std::string_view name) {
  // The length 3 is spelled out because a plain literal would end at the NUL, and names holding
  // one would pass.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return "Invalid name: " + std::string(name);
  }
  return std::nullopt;
}

Failure naming_failure(const Failure& failure, const std::string& folder, std::string_view name) {
  if (!failure.is(FailureKind::TooLong)) return failure;
  const std::size_t limit = platform::longest_name_in(folder);
  const std::size_t length = common::path_rules::system_length(name);
  // Within the limit it is the path that is too long, or a disk that counts its names otherwise.
  if (length <= limit) return failure;
  return {FailureKind::TooLong, common::path_rules::too_long("a name", length, limit, "folder", name)};
}

// Where case is ignored, renaming a.txt to A.txt finds the source itself at the target, which does
// not count as in the way.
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
