#include "fs_services/item_commands.h"

#include <algorithm>
#include <map>
#include <set>

#include "common/path_rules.h"
#include "fs_services/item_identity.h"
#include "fs_services/item_names.h"
#include "fs_services/trash_items.h"
#include "platform/file_identity.h"
#include "platform/file_info.h"
#include "platform/file_ops.h"
#include "platform/trash.h"

namespace fs_services {

Result<std::string> create_folder(const std::string& path, const std::string& name) {
  if (auto refusal = name_refusal(name)) return fail("Cannot create folder: " + *refusal);
  const std::string folder = common::path_rules::join(path, name);
  if (auto created = platform::create_folders(folder); !created)
    return fail(naming_failure(created.error(), path, name).within("Cannot create folder: "));
  return folder;
}

Result<std::string> rename_item(const std::string& old_path, const std::string& new_name,
                                const std::optional<std::string>& identity) {
  const auto parent = common::path_rules::parent(old_path);
  if (!parent) return fail("Cannot get parent directory");
  if (auto refusal = name_refusal(new_name)) return fail("Cannot rename: " + *refusal);
  if (identity) {
    if (auto other = not_that_item(old_path, *identity)) return fail("Cannot rename: " + *other);
  }
  const std::string new_path = common::path_rules::join(*parent, new_name);
  // Another item of the new name is never replaced: its content would be lost without a question.
  if (item_in_the_way(old_path, new_path)) return fail("Cannot rename: " + new_name + " already exists");
  // The same item under another spelling of its name (a case change, a hard link) stands there.
  auto renamed = platform::file_identity::same_entry(old_path, new_path)
                     ? platform::rename_item(old_path, new_path)
                     : platform::rename_no_replace(old_path, new_path);
  if (!renamed) return fail(naming_failure(renamed.error(), *parent, new_name).within("Cannot rename: "));
  return new_path;
}

Result<std::vector<std::string>> delete_items(const std::vector<std::string>& paths, bool to_trash,
                                              const std::optional<std::vector<std::string>>& identities) {
  // An empty or relative path would name whatever lies in the program's working folder.
  for (const auto& path : paths) {
    if (!common::path_rules::is_absolute(path)) return fail("Cannot delete: not an absolute path: \"" + path + "\"");
  }
  std::vector<std::string> trash_handles;
  std::vector<std::string> left_alone;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    if (identities && i < identities->size()) {
      if (auto other = not_that_item(path, (*identities)[i])) {
        left_alone.push_back(*other);
        continue;
      }
    }
    if (to_trash) {
      auto sent = platform::trash::send(path);
      if (!sent) return fail(sent.error().within("Cannot move to trash: "));
      trash_handles.push_back(std::move(*sent));
    } else if (platform::is_folder(path)) {
      if (auto removed = platform::remove_tree(path); !removed)
        return fail(removed.error().within("Cannot delete folder: "));
    } else {
      if (auto removed = platform::remove_file(path); !removed)
        return fail(removed.error().within("Cannot delete file: "));
    }
  }
  if (!left_alone.empty()) {
    std::string why;
    for (const auto& reason : left_alone) why += (why.empty() ? "" : "; ") + reason;
    return fail("Left alone: " + why);
  }
  return trash_handles;
}

Result<void> restore_from_trash(const std::vector<std::string>& names,
                                const std::optional<std::vector<std::string>>& original_paths,
                                const std::optional<std::vector<std::string>>& trash_handles) {
  std::vector<std::string> handles(names.size());
  for (std::size_t i = 0; trash_handles && i < std::min(names.size(), trash_handles->size()); ++i)
    handles[i] = (*trash_handles)[i];
  auto items = trash_items_for(handles);
  if (!items) return fail(items.error().within("Cannot list trash: "));
  std::vector<platform::trash::Item> chosen;
  std::set<const platform::trash::Item*> taken;
  std::set<std::string> names_done;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // With the folder it was deleted from, the item is that one, not another of its name; with
    // its handle, exactly the one sent then: deletion dates are local times of unknown zones.
    const std::string* deleted_from = original_paths && i < original_paths->size() ? &(*original_paths)[i] : nullptr;
    const std::string* handle =
        trash_handles && i < trash_handles->size() && !(*trash_handles)[i].empty() ? &(*trash_handles)[i] : nullptr;
    if (deleted_from == nullptr && handle == nullptr && !names_done.insert(names[i]).second) {
      continue;  // a name given twice is restored once
    }
    // The list runs from the oldest deletion to the newest, so the last match wins.
    const platform::trash::Item* match = nullptr;
    for (const auto& item : *items) {
      if (item.name != names[i] || taken.count(&item) != 0) continue;
      if (deleted_from != nullptr && item.original_path != *deleted_from) continue;
      if (handle != nullptr && item.handle != *handle) continue;
      match = &item;
    }
    if (match == nullptr) continue;
    taken.insert(match);
    chosen.push_back(*match);
  }
  if (chosen.empty()) return fail("Cannot restore: Not in the trash");
  if (auto restored = platform::trash::restore(chosen); !restored)
    return fail(restored.error().within("Cannot restore: "));
  return {};
}

std::optional<std::string> get_parent_path(const std::string& path) {
  if (auto parent = common::path_rules::parent(path)) return parent;
  if (!common::path_rules::file_name(path).empty()) return std::string();  // a bare name lies in the current folder
  return std::nullopt;
}

std::vector<std::string> check_conflicts(const std::vector<std::string>& sources, const std::string& destination) {
  std::vector<std::string> conflicts;
  for (const auto& source : sources) {
    const auto name = item_name(source);
    if (name && platform::path_exists(common::path_rules::join(destination, *name))) conflicts.push_back(*name);
  }
  return conflicts;
}

}  // namespace fs_services
