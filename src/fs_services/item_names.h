// Names that the page gives for new or renamed items: one plain component, never a way into
// another folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace fs_services {

// The cause text when `name` is not one plain component (empty, ".", "..", a separator or a
// NUL inside), else none.
std::optional<std::string> name_refusal(std::string_view name);

// `failure` of giving an item in `folder` the name `name`; where the disk found the name longer
// than the folder takes, the refusal says so in the words of the early length refusals, with the
// folder's own limit.
Failure naming_failure(const Failure& failure, const std::string& folder, std::string_view name);

// True when something other than `source` itself (a dangling link included) stands at `target`.
bool item_in_the_way(const std::string& source, const std::string& target);

// The name of the item `path` names, or none for a root or a path that ends in "." or "..".
std::optional<std::string> item_name(std::string_view path);

}  // namespace fs_services
