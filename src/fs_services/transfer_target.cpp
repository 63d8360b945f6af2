/*
 * Turns a planned path and its conflict rule into a target whose names are tried in turn;
 * make_free_folder claims the first one where it can create a new folder.
 */
#include "fs_services/transfer_target.h"

#include "common/path_rules.h"
#include "fs_services/numbered_name.h"
#include "platform/folder_mode.h"

namespace fs_services {

using platform::Claim;

platform::EntryTarget transfer_target(const std::string& path, const std::string& name, WhenTaken when_taken) {
  switch (when_taken) {
    case WhenTaken::Replace: return platform::EntryTarget(path);
    case WhenTaken::Skip: return platform::EntryTarget::if_free(path);
    case WhenTaken::NextNumber: break;
  }
  // `path` may itself be numbered: it is not tried twice.
  NumberedNames names(common::path_rules::parent(path).value_or(""), name);
  // The lambda keeps its own `names`, so each call continues the numbering. With `path` "a (2)", a
  // generated "a (2)" is passed over and "a (3)" offered.
  return platform::EntryTarget(path, [names, path]() mutable -> std::optional<std::string> {
    std::string next = names.next();
    return next == path ? names.next() : next;
  });
}

Result<std::optional<std::string>> make_free_folder(const platform::EntryTarget& target, bool owner_only) {
  std::optional<Failure> failure;
  const auto claimed = platform::claim_name(target, [&](const std::string& path) {
    auto made = platform::folder_mode::make(path, owner_only);
    if (!made) {
      // The claim's outcome carries no reason, so the error is kept for the return below.
      failure = made.error();
      return Claim::Failed;
    }
    return *made == platform::folder_mode::Made::New ? Claim::Made : Claim::Taken;
  });
  if (claimed.outcome == Claim::Failed) return fail(*failure);
  if (claimed.outcome == Claim::Taken) return std::nullopt;
  return claimed.path;
}

}  // namespace fs_services
