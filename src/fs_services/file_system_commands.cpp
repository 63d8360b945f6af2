/*
 * Fills a command table with the listing, search, rename, delete, trash and transfer commands.
 * Each handler pulls its arguments out of the ArgReader by key, then hands `answer` a lambda that
 * calls the plain function doing the work. Entries that touch the user's items also carry a scope
 * function from item_change_scopes, which reads the same keys from the raw JSON, so a key renamed
 * here has to be renamed there too.
 */
#include "fs_services/commands.h"
#include "fs_services/directory_listing.h"
#include "fs_services/file_kinds.h"
#include "fs_services/file_search.h"
#include "fs_services/item_change_scopes.h"
#include "fs_services/item_commands.h"
#include "fs_services/item_identity.h"
#include "fs_services/new_file_templates.h"
#include "fs_services/places.h"
#include "fs_services/plain_transfer.h"

namespace fs_services {
namespace {

using PlainTransfer = Result<void> (*)(const std::vector<std::string>&, const std::string&, const StopAsked&);

// Copies and moves can be long: `cancel_transfer` with the call's «opId» stops them.
void add_plain_transfer(dispatch::CommandTable& table, std::string name, dispatch::ScopeOf scope,
                        PlainTransfer transfer) {
  table.add_item_change(
      std::move(name), std::move(scope),
      [transfer](dispatch::ArgReader& a) {
        // The id itself is not needed in the body, which learns of a stop through the flag below.
        a.text("opId");
        auto sources = a.paths("sources");
        auto destination = a.path("destination");
        const auto cancel = a.cancel_flag();
        // The flag is loaded anew each time the transfer asks, so a stop requested midway is seen
        // at the next question.
        return a.answer([&] { return transfer(sources, destination, [&cancel] { return cancel->load(); }); });
      },
      dispatch::OpRegistration::OnReceipt);
}

}  // namespace

// Commands that change items go through `add_item_change`, reads of a given path through
// `add_touching` with a scope told from the text, and the rest through `add` with no scope.
void add_file_system_commands(dispatch::CommandTable& table) {
  using dispatch::ArgReader;
  using dispatch::Runs;
  namespace scopes = item_change_scopes;
  table.add_touching("read_directory", Runs::FileWork, scopes::at_path, [](ArgReader& a) {
    auto path = a.path("path");
    auto show_hidden = a.boolean("showHidden");
    return a.answer([&] { return read_directory_json(path, show_hidden); });
  });
  table.add_touching("search_files", Runs::Walks, scopes::at_path, [](ArgReader& a) {
    auto path = a.path("path");
    auto query = a.text("query");
    auto max_results = a.size("maxResults");
    SearchFilters filters;
    // An absent bound stays empty and filters nothing. Both bounds are inclusive: a `minSize` of
    // 100 keeps a file of exactly 100 bytes.
    filters.min_size = a.optional_u64("minSize");
    filters.max_size = a.optional_u64("maxSize");
    filters.date_from = a.optional_text("dateFrom");
    filters.date_to = a.optional_text("dateTo");
    // An empty list counts as no type filter; otherwise folders drop out of the answer.
    filters.file_types = a.optional_texts("fileTypes");
    return a.answer([&] { return search_answer_json(search_files(path, query, max_results, filters)); });
  });
  table.add_touching("calculate_dir_size", Runs::Walks, scopes::at_path, [](ArgReader& a) {
    auto path = a.path("path");
    return a.answer([&] { return calculate_dir_size(path); });
  });
  table.add("get_drives", Runs::FileWork, [](ArgReader& a) { return a.answer([] { return get_drives(); }); });
  table.add("get_quick_access", Runs::FileWork,
            [](ArgReader& a) { return a.answer([] { return get_quick_access(); }); });
  table.add("get_file_icon_type", Runs::OnLoop, [](ArgReader& a) {
    auto extension = a.text("extension");
    return a.answer([&] { return get_file_icon_type(extension); });
  });
  // Scope and function have to match: `copied` marks the sources as read, `moved` marks them as
  // written because they leave their place.
  add_plain_transfer(table, "copy_items", scopes::copied, copy_items);
  add_plain_transfer(table, "move_items", scopes::moved, move_items);
  table.add_item_change("rename_item", scopes::renamed, [](ArgReader& a) {
    auto old_path = a.path("oldPath");
    auto new_name = a.path("newName");
    // Without an identity, whatever stands at `oldPath` by now is renamed.
    auto identity = a.optional_text("identity");
    return a.answer([&] { return rename_item(old_path, new_name, identity); });
  });
  table.add_item_change("delete_items", scopes::deleted, [](ArgReader& a) {
    auto paths = a.paths("paths");
    auto to_trash = a.boolean("toTrash");
    // Paired with `paths` by index; a path beyond the end of this list is deleted unchecked.
    auto identities = a.optional_texts("identities");
    // To the trash: each item's handle there, which `restore_from_trash` takes to give back that one.
    return a.answer([&]() -> Result<Json> {
      auto deleted = delete_items(paths, to_trash, identities);
      if (!deleted) return fail(deleted.error());
      // A permanent delete collects no handles, so it answers null instead of an empty list.
      return to_trash ? Json(*deleted) : Json(nullptr);
    });
  });
  table.add_item_change("create_folder", scopes::created, [](ArgReader& a) {
    auto path = a.path("path");
    auto name = a.path("name");
    return a.answer([&] { return create_folder(path, name); });
  });
  table.add_touching("check_conflicts", Runs::FileWork, scopes::conflicts_checked, [](ArgReader& a) {
    auto sources = a.paths("sources");
    auto destination = a.path("destination");
    return a.answer([&] { return check_conflicts(sources, destination); });
  });
  // The text answered here is what `rename_item` and `delete_items` later compare against.
  table.add_touching("item_identity", Runs::FileWork, scopes::at_path, [](ArgReader& a) {
    auto path = a.path("path");
    return a.answer([&] { return identity_of(path); });
  });
  // Works on the path's text alone and asks no disk.
  table.add("get_parent_path", Runs::OnLoop, [](ArgReader& a) {
    auto path = a.path("path");
    return a.answer([&] { return get_parent_path(path); });
  });
  table.add_item_change("restore_from_trash", scopes::restored, [](ArgReader& a) {
    auto names = a.paths("names");
    // Paired with `names` by index. If fewer paths than names come, say one for two, the scope
    // covers everywhere, as the second item's destination is unknown beforehand.
    auto original_paths = a.optional_paths("originalPaths");
    auto trash_handles = a.optional_texts("trashHandles");
    return a.answer([&] { return restore_from_trash(names, original_paths, trash_handles); });
  });
  table.add_item_change("create_file_cmd", scopes::created, [](ArgReader& a) {
    auto path = a.path("path");
    auto name = a.path("name");
    return a.answer([&] { return create_file_cmd(path, name); });
  });
}

}  // namespace fs_services
