#include "fs_services/plain_transfer.h"

#include <cerrno>
#include <filesystem>
#include <optional>

#include "common/path_rules.h"
#include "common/system_error.h"
#include "fs_services/item_names.h"
#include "fs_services/source_overlap.h"
#include "fs_services/transfer_target.h"
#include "platform/dir_listing.h"
#include "platform/file_copy.h"
#include "platform/file_identity.h"
#include "platform/file_info.h"
#include "platform/file_ops.h"
#include "platform/folder_mode.h"
#include "platform/item_times.h"

namespace fs_services {
namespace {

using platform::FileKind;
using platform::Links;
using platform::item_times::Kept;

// How a tree is copied: when to stop, whether links to files give copies of their contents
// (a copy) or stay links (a move, which gives back what it took), and which of the sources'
// times the new entries take.
struct TreeRun {
  StopAsked stop_asked;
  bool keep_links = false;
  Kept kept = Kept::Modification;
  bool stopped() const { return stop_asked && stop_asked(); }
};

// Copies the file `from` (a link followed) to `to`; refuses when both name the same file, so
// that no alias of the source is ever replaced by its own copy. False when `to` was taken.
Result<bool> copy_one_file(const std::string& from, const platform::EntryTarget& to, const TreeRun& run) {
  auto source = platform::query_file_info(from, Links::Follow);
  if (!source) return fail(source.error());
  if (source->kind != FileKind::File) return fail(common::system_error_text(ENOTSUP));  // a pipe would block
  if (auto target = platform::query_file_info(to.path, Links::Follow); target && target->id == source->id) {
    return fail("Source and destination are the same file");
  }
  const platform::file_copy::Observer observer{[&run] { return run.stopped(); }, [](std::uint64_t) {}};
  auto copied = platform::file_copy::copy_file(from, to, observer, run.kept);
  if (!copied) return fail(copied.error().cause);
  if (*copied == platform::file_copy::Outcome::Stopped) return fail(Failure::cancel());
  return *copied == platform::file_copy::Outcome::Completed;
}

// Makes `to` a link like `from`, with the `kept` ones of its times; false when `to` was taken.
Result<bool> link_once(const std::string& from, const platform::EntryTarget& to, platform::item_times::Kept kept) {
  auto linked = platform::file_copy::copy_link(from, to, kept);
  if (!linked) return fail(linked.error());
  return *linked == platform::file_copy::Outcome::Completed;
}

// What a copy made, in the order a move may delete the sources: each folder after its entries.
struct CopiedItem {
  std::string source;
  bool is_folder;
};

// What copying a tree did and where it is: the folders it is in, what it made, and the sources
// it left out beside an item whose name the disk holds as the same.
struct TreeWalk {
  std::vector<platform::FileId> ancestors;
  std::vector<CopiedItem> copied_items;
  std::vector<std::string> left_out;
};

// Where the copy of a folder goes.
enum class FolderTarget {
  Merge,   // made when missing, else merged into
  IfFree,  // made for this copy only where nothing stands
};

// False when `how` is IfFree and the name `target` was taken: nothing was copied.
Result<bool> copy_tree(const std::string& source, const std::string& target, TreeWalk& walk, const TreeRun& run,
                       FolderTarget how) {
  // A folder made for the copy takes its source's times, read before the listing sets the
  // access time, and mode; one that was there already is merged into and keeps its own.
  const bool target_is_new = how != FolderTarget::Merge || !platform::is_folder(target);
  std::optional<platform::item_times::Times> source_times;
  std::optional<platform::folder_mode::Mode> source_mode;
  if (target_is_new) {
    if (auto times = platform::item_times::read(source)) source_times = *times;
    if (auto mode = platform::folder_mode::read(source)) source_mode = *mode;
  }
  // A private one is private from its start, so that nothing in it is open to others meanwhile.
  const bool owner_only = source_mode && platform::folder_mode::owner_only(*source_mode);
  if (how == FolderTarget::IfFree) {
    auto made = make_free_folder(platform::EntryTarget::if_free(target), owner_only);
    if (!made) return fail(made.error().within("Cannot create dir: "));
    if (!*made) return false;
  } else {
    auto made = platform::folder_mode::make(target, owner_only);
    if (!made) return fail(made.error().within("Cannot create dir: "));
    if (*made == platform::folder_mode::Made::OtherThere)
      return fail("Cannot create dir: " + common::system_error_text(EEXIST));
  }
  auto folder = platform::Directory::open(source);
  if (!folder) return fail(folder.error().within("Cannot read dir: "));
  auto self = folder->self_info();
  if (!self) return fail(self.error().within("Cannot read dir: "));
  for (const auto& seen : walk.ancestors) {
    if (seen == self->id) return fail("Cannot read dir: " + common::system_error_text(ELOOP));
  }
  walk.ancestors.push_back(self->id);
  for (const auto& entry : folder->read_names()) {
    if (run.stopped()) return fail(Failure::cancel());
    auto own = folder->info_of(entry.name);
    if (!own) return fail(own.error().within("Entry error: "));
    const std::string from = common::path_rules::join(source, entry.name);
    const std::string path = common::path_rules::join(target, entry.name);
    // Nothing in a folder made here is replaced: a name found taken in it is one the disk holds
    // as the same as a name placed before.
    const auto to = target_is_new ? platform::EntryTarget::if_free(path) : platform::EntryTarget(path);
    Result<bool> copied = true;
    if (own->kind == FileKind::Directory) {
      copied = copy_tree(from, path, walk, run, target_is_new ? FolderTarget::IfFree : FolderTarget::Merge);
      if (!copied) return fail(copied.error());
    } else if (own->kind == FileKind::Symlink && !run.keep_links && !platform::is_folder(from) &&
               platform::path_exists(from)) {
      copied = copy_one_file(from, to, run);
    } else if (own->kind == FileKind::Symlink) {
      // A link to a folder (or to nothing) stays a link: following it could lead back up the tree.
      copied = link_once(from, to, run.kept);
    } else {
      copied = copy_one_file(from, to, run);
    }
    if (!copied) return fail(copied.error().within("Cannot copy: "));
    if (!*copied) {
      walk.left_out.push_back(from);
    } else if (own->kind != FileKind::Directory) {
      walk.copied_items.push_back({from, false});
    }
  }
  walk.ancestors.pop_back();
  // Once its entries are in, since writing them changes the folder's times; where the file
  // system lets it, as the folder is there either way.
  if (source_times) {
    [[maybe_unused]] auto ignored = platform::item_times::apply(target, *source_times, run.kept);
  }
  if (source_mode) {
    [[maybe_unused]] auto ignored = platform::folder_mode::apply(target, *source_mode);
  }
  walk.copied_items.push_back({source, true});
  return true;
}

// Deletes the sources of a moved folder as far as they were copied: an entry that appeared
// while the copy ran was never copied, so it stays, and so do the folders holding it.
Result<void> remove_copied_sources(const std::vector<CopiedItem>& copied_items) {
  for (const auto& item : copied_items) {
    if (item.is_folder) {
      std::error_code still_holds_entries;
      std::filesystem::remove(item.source, still_holds_entries);
    } else if (auto removed = platform::remove_file(item.source); !removed) {
      return fail(removed.error().within("Cannot remove source folder after move: "));
    }
  }
  return {};
}

Result<void> copy_folder(const std::string& source, const std::string& target, TreeWalk& walk, const TreeRun& run) {
  if (writes_into_source(source, target)) return fail(copy_into_itself_error);
  if (auto copied = copy_tree(source, target, walk, run, FolderTarget::Merge); !copied) return fail(copied.error());
  return {};
}

// Moves `source` to `target` on another volume while nothing stands there: copies it, then
// removes what was copied; what it left out stays, named in `left_out`. False when `target`
// was taken meanwhile: nothing was moved.
Result<bool> move_by_copying(const std::string& source, const std::string& target, const TreeRun& run,
                             std::vector<std::string>& left_out) {
  auto own = platform::query_file_info(source, Links::DontFollow);
  if (!own) return fail(own.error().within("Cannot move: "));
  const auto free_target = platform::EntryTarget::if_free(target);
  if (own->kind == FileKind::Directory) {
    // Asked while the target is missing: for a folder there, the check lists the source, which
    // would give it a new access time before the copy reads it.
    if (writes_into_source(source, target)) return fail(copy_into_itself_error);
    TreeWalk walk;
    auto copied = copy_tree(source, target, walk, run, FolderTarget::IfFree);
    if (!copied) return fail(copied.error());
    if (!*copied) return false;
    left_out.insert(left_out.end(), walk.left_out.begin(), walk.left_out.end());
    if (auto removed = remove_copied_sources(walk.copied_items); !removed) return fail(removed.error());
    return true;
  }
  auto copied = own->kind == FileKind::Symlink ? link_once(source, free_target, run.kept)
                                               : copy_one_file(source, free_target, run);
  if (!copied) return fail(copied.error().within("Cannot move: "));
  if (!*copied) return false;
  if (auto removed = platform::remove_file(source); !removed) {
    return fail(removed.error().within("Cannot remove source file after move: "));
  }
  return true;
}

// `items` one after another, parted by `between`.
std::string listed(const std::vector<std::string>& items, const std::string& between = ", ") {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : between) + item;
  return text;
}

// The answer naming the sources a copy or move left out, and why.
std::string left_out_text(const std::string& verb, const std::vector<std::string>& sources) {
  return "Cannot " + verb + " " + listed(sources) + ": another item in this folder has the same name on this disk";
}

}  // namespace

Result<void> copy_dir_recursive(const std::string& source, const std::string& target) {
  TreeWalk walk;
  if (auto copied = copy_tree(source, target, walk, TreeRun{StopAsked()}, FolderTarget::Merge); !copied)
    return fail(copied.error());
  if (!walk.left_out.empty()) return fail(left_out_text("copy", walk.left_out));
  return {};
}

Result<void> copy_items(const std::vector<std::string>& sources, const std::string& destination,
                        const StopAsked& stop_asked) {
  const TreeRun run{stop_asked};
  TreeWalk walk;
  for (const auto& source : sources) {
    if (run.stopped()) return fail(Failure::cancel());
    const auto name = item_name(source);
    if (!name) return fail("Cannot get filename");
    const std::string target = common::path_rules::join(destination, *name);
    if (platform::is_folder(source)) {
      if (auto copied = copy_folder(source, target, walk, run); !copied) return copied;
    } else if (auto copied = copy_one_file(source, target, run); !copied) {
      return fail(copied.error().within("Cannot copy file: "));
    }
  }
  if (!walk.left_out.empty()) return fail(left_out_text("copy", walk.left_out));
  return {};
}

Result<void> move_items(const std::vector<std::string>& sources, const std::string& destination,
                        const StopAsked& stop_asked) {
  const TreeRun run{stop_asked, true, Kept::ModificationAndAccess};
  std::vector<std::string> in_the_way;
  std::vector<std::string> left_out;
  for (const auto& source : sources) {
    if (run.stopped()) return fail(Failure::cancel());
    const auto name = item_name(source);
    if (!name) return fail("Cannot get filename");
    const std::string target = common::path_rules::join(destination, *name);
    if (platform::file_identity::same_entry(source, target)) continue;  // already where it is to go
    // What stands at the target now is never replaced; the item stays where it is.
    if (item_in_the_way(source, target)) {
      in_the_way.push_back(*name);
      continue;
    }
    if (platform::rename_no_replace(source, target)) continue;
    if (item_in_the_way(source, target)) {  // arrived meanwhile
      in_the_way.push_back(*name);
      continue;
    }
    auto moved = move_by_copying(source, target, run, left_out);
    if (!moved) return fail(moved.error());
    if (!*moved) in_the_way.push_back(*name);  // arrived meanwhile
  }
  std::vector<std::string> reasons;
  if (!in_the_way.empty()) {
    reasons.push_back("Cannot move: " + listed(in_the_way) +
                      (in_the_way.size() == 1 ? " already exists in " : " already exist in ") + destination);
  }
  if (!left_out.empty()) reasons.push_back(left_out_text("move", left_out));
  if (reasons.empty()) return {};
  return fail(listed(reasons, "; "));
}

}  // namespace fs_services
