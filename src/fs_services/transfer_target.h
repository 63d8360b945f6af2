// How a transfer takes the name it chose for an item when, by the time the item is made,
// something stands there: another copy or move may have taken it since the choice.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "platform/entry_target.h"

namespace fs_services {

enum class WhenTaken {
  Replace,     // the user chose to replace what stood there
  NextNumber,  // the item goes to the next free numbered name
  Skip,        // the item is not made, and a moved source stays
};

// The target `path` for an item named `name` (its source's name), taken as `when_taken` says.
platform::EntryTarget transfer_target(const std::string& path, const std::string& name, WhenTaken when_taken);

// Makes a new folder at the first free name of `target` (the folders above it too where they
// are missing), closed to all but the user from its start when `owner_only`: its path, or none
// when every name offered was taken.
Result<std::optional<std::string>> make_free_folder(const platform::EntryTarget& target, bool owner_only);

}  // namespace fs_services
