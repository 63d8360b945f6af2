// Commands that change or inspect single items: new folders, renames, deletes, the trash,
// parents and name conflicts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace fs_services {

// Creates the folder `name` in `path` (an existing folder is success); answers its path.
Result<std::string> create_folder(const std::string& path, const std::string& name);

// Renames `old_path` to `new_name` in the same folder; refuses when another item of that name
// exists, whatever it is, and, with `identity`, when the item at `old_path` is not that one
// (see item_identity.h). Answers the new path.
Result<std::string> rename_item(const std::string& old_path, const std::string& new_name,
                                const std::optional<std::string>& identity = std::nullopt);

// Deletes each path in order, to the trash or for good; the first failure ends the command.
// Answers the trash's handle of each item sent there (empty where the trash gives none). With
// `identities` (one per path), a path whose item is not that one is left alone, and once the
// others are done the command fails naming it.
Result<std::vector<std::string>> delete_items(const std::vector<std::string>& paths, bool to_trash,
                                              const std::optional<std::vector<std::string>>& identities = std::nullopt);

// Restores, for each name, the trash item of exactly that name: the one of the handle that
// `trash_handles` gives for it (a handle no longer in the trash restores nothing), else the
// latest-deleted; and when `original_paths` gives it, deleted from exactly that path. An empty
// handle is none. Fails when nothing matched.
Result<void> restore_from_trash(const std::vector<std::string>& names,
                                const std::optional<std::vector<std::string>>& original_paths = std::nullopt,
                                const std::optional<std::vector<std::string>>& trash_handles = std::nullopt);

// The folder above `path`; the empty text for a bare name, none for a root.
std::optional<std::string> get_parent_path(const std::string& path);

// The names of `sources` that already exist in `destination`, in source order.
std::vector<std::string> check_conflicts(const std::vector<std::string>& sources, const std::string& destination);

}  // namespace fs_services
