#include "fs_services/transfer_target.h"

#include <filesystem>

#include "common/path_rules.h"
#include "common/system_error.h"
#include "fs_services/numbered_name.h"

namespace fs_services {

namespace fs = std::filesystem;
using platform::Claim;

platform::EntryTarget transfer_target(const std::string& path, const std::string& name, WhenTaken when_taken) {
  switch (when_taken) {
    case WhenTaken::Replace: return platform::EntryTarget(path);
    case WhenTaken::Skip: return platform::EntryTarget::if_free(path);
    case WhenTaken::NextNumber: break;
  }
  // `path` may itself be numbered: it is not tried twice.
  NumberedNames names(common::path_rules::parent(path).value_or(""), name);
  return platform::EntryTarget(path, [names, path]() mutable -> std::optional<std::string> {
    std::string next = names.next();
    return next == path ? names.next() : next;
  });
}

Result<std::optional<std::string>> make_free_folder(const platform::EntryTarget& target) {
  std::error_code error;
  const auto claimed = platform::claim_name(target, [&](const std::string& path) {
    bool made = fs::create_directory(path, error);
    if (error == std::errc::no_such_file_or_directory) made = fs::create_directories(path, error);
    if (made) return Claim::Made;
    // A folder there answers no error, anything else "exists".
    if (error && error != std::errc::file_exists) return Claim::Failed;
    error.clear();
    return Claim::Taken;
  });
  if (claimed.outcome == Claim::Failed) return fail(common::system_error_text(error));
  if (claimed.outcome == Claim::Taken) return std::nullopt;
  return claimed.path;
}

}  // namespace fs_services
