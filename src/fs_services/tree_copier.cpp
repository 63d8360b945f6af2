#include "fs_services/tree_copier.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>

#include "common/path_rules.h"
#include "common/system_error.h"
#include "fs_services/abandoned_temporaries.h"
#include "platform/dir_listing.h"
#include "platform/file_copy.h"
#include "platform/file_identity.h"
#include "platform/folder_mode.h"

namespace fs_services {
namespace {

namespace fs = std::filesystem;
using platform::file_identity::Kind;

// The kind a listing tells of an entry, else the entry's own.
Kind kind_of(const platform::DirEntryName& entry, const std::string& path) {
  if (!entry.kind) return platform::file_identity::inspect(path).kind;
  switch (*entry.kind) {
    case platform::FileKind::File: return Kind::File;
    case platform::FileKind::Directory: return Kind::Folder;
    case platform::FileKind::Symlink: return Kind::Link;
    case platform::FileKind::Other: break;
  }
  return Kind::Other;
}

std::string failure_text(const platform::file_copy::Failure& failure, const std::string& name) {
  using platform::file_copy::Stage;
  switch (failure.stage) {
    case Stage::Open: return "Cannot open " + name + ": " + failure.cause;
    case Stage::Create: return "Cannot create " + name + ": " + failure.cause;
    case Stage::Read: return "Read error " + name + ": " + failure.cause;
    case Stage::Write: break;
  }
  return "Write error " + name + ": " + failure.cause;
}

}  // namespace

TreeCopier::TreeCopier(dispatch::ProgressTracker& tracker, bool moving, std::unordered_set<std::string> large_files,
                       std::unordered_map<std::string, platform::item_times::Times> folder_times)
    : tracker_(tracker),
      moving_(moving),
      large_files_(std::move(large_files)),
      source_folder_times_(std::move(folder_times)) {}

FileCopyPool& TreeCopier::pool() {
  if (!pool_) pool_ = std::make_unique<FileCopyPool>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
  return *pool_;
}

platform::item_times::Kept TreeCopier::kept_times() const {
  return moving_ ? platform::item_times::Kept::ModificationAndAccess : platform::item_times::Kept::Modification;
}

// A folder that came after the survey is read now, before its listing.
std::optional<platform::item_times::Times> TreeCopier::times_before_listing(const std::string& folder) const {
  if (auto found = source_folder_times_.find(folder); found != source_folder_times_.end()) return found->second;
  auto times = platform::item_times::read(folder);
  if (!times) return std::nullopt;
  return *times;
}

bool TreeCopier::halted() const { return stopped_ || (pool_ && pool_->failed()); }

Result<void> TreeCopier::start(const std::string& source, const std::string& target, Kind kind, WhenTaken when_taken) {
  auto entry_target = transfer_target(target, common::path_rules::file_name(source), when_taken);
  // The name it gets is the last one its target offered.
  auto placed_at = std::make_shared<std::string>(target);
  if (!entry_target.replaces()) {
    entry_target.next = [offer = std::move(entry_target.next), placed_at] {
      auto name = offer();
      if (name) *placed_at = *name;
      return name;
    };
  }
  {
    std::lock_guard lock(outcomes_mutex_);
    started_index_.emplace(source, started_.size());
    started_.push_back({source, placed_at});
  }
  auto walked = walk(source, entry_target, kind);
  if (walked) return {};
  if (pool_) pool_->drop_queued();
  (void)finish();  // jobs still in flight finish (or stop) before the answer
  return walked;
}

Result<TreeCopier::Outcome> TreeCopier::finish() {
  auto drained = pool_ ? pool_->wait_idle() : Result<void>();
  // Where the file system lets it: the folder is there either way.
  for (const auto& folder : made_folders_) {
    if (folder.source_times) {
      [[maybe_unused]] auto ignored = platform::item_times::apply(folder.target, *folder.source_times, kept_times());
    }
    if (folder.source_mode) {
      [[maybe_unused]] auto ignored = platform::folder_mode::apply(folder.target, *folder.source_mode);
    }
  }
  made_folders_.clear();
  // Folders were noted once their entries were handed on, so each comes after the folders
  // below it: in that order every one is empty when its turn comes, unless a file in it was
  // not moved (failed, stopped by a cancel, never seen by the copy), and then it stays.
  for (const auto& folder : emptied_folders_) {
    std::error_code ignored;
    fs::remove(folder, ignored);
  }
  emptied_folders_.clear();
  if (!drained) return fail(drained.error());
  if (stopped_) return Outcome::Cancelled;
  return Outcome::Completed;
}

Result<void> TreeCopier::walk(const std::string& source, const platform::EntryTarget& target, Kind kind) {
  if (halted()) return {};
  if (tracker_.cancelled()) {
    stopped_ = true;
    return {};
  }
  switch (kind) {
    case Kind::Folder: return copy_folder(source, target);
    case Kind::Link: return copy_link(source, target);
    case Kind::Other: return copy_special(source, target);
    case Kind::File:
    case Kind::Missing: break;
  }
  if (large_files_.count(source) != 0) return copy_file(source, target);
  pool().submit([this, source, target] { return copy_file(source, target); });
  return {};
}

Result<void> TreeCopier::copy_folder(const std::string& source, const platform::EntryTarget& target) {
  std::string made_at = target.path;
  bool made = false;
  // A private folder's copy is private from its start, so that nothing in it is open to others
  // before it takes its mode.
  std::optional<platform::folder_mode::Mode> source_mode;
  if (auto mode = platform::folder_mode::read(source)) source_mode = *mode;
  const bool owner_only = source_mode && platform::folder_mode::owner_only(*source_mode);
  if (target.replaces()) {
    auto made_now = platform::folder_mode::make(target.path, owner_only);
    if (!made_now) return fail(made_now.error().within("Cannot create dir: "));
    if (*made_now == platform::folder_mode::Made::OtherThere)
      return fail("Cannot create dir: " + common::system_error_text(EEXIST));
    made = *made_now == platform::folder_mode::Made::New;
    // A copy killed part-way may have left its temporaries in a folder that was there already.
    if (!made) remove_abandoned_temporaries(target.path);
  } else {
    auto free_folder = make_free_folder(target, owner_only);
    if (!free_folder) return fail(free_folder.error().within("Cannot create dir: "));
    if (!*free_folder) {
      note_taken(source, target.path);
      return {};
    }
    made_at = std::move(**free_folder);
    made = true;
  }
  if (made) {
    note_made(source);
    std::lock_guard lock(outcomes_mutex_);
    made_folder_paths_.insert(made_at);
  }
  // A folder made here takes its source's times (as they were before a move empties it) and
  // mode once its entries are in; one that was there already is merged into and keeps its own.
  std::optional<platform::item_times::Times> source_times;
  if (made) source_times = times_before_listing(source);
  auto folder = platform::Directory::open(source);
  if (!folder) return fail(folder.error().within("Cannot read dir: "));
  for (const auto& entry : folder->read_names()) {
    if (halted()) return {};
    const std::string from = common::path_rules::join(source, entry.name);
    // Nothing in a folder made here is replaced: a name found taken in it is one the disk holds
    // as the same as a name placed before.
    const std::string to = common::path_rules::join(made_at, entry.name);
    auto copied =
        walk(from, made ? platform::EntryTarget::if_free(to) : platform::EntryTarget(to), kind_of(entry, from));
    if (!copied) return copied;
  }
  if (made) made_folders_.push_back({made_at, source_times, source_mode});
  if (moving_) emptied_folders_.push_back(source);
  return {};
}

Result<void> TreeCopier::copy_file(const std::string& source, const platform::EntryTarget& target) {
  const std::string name = common::path_rules::file_name(source);
  if (tracker_.cancelled()) {
    stopped_ = true;
    return {};
  }
  const platform::file_copy::Observer observer{
      [this] { return tracker_.cancelled(); },
      [this, &name](std::uint64_t bytes) { tracker_.advance(0, bytes, name); }};
  auto outcome = platform::file_copy::copy_file(source, target, observer, kept_times());
  if (!outcome) return fail(failure_text(outcome.error(), name));
  if (*outcome == platform::file_copy::Outcome::Stopped) {
    stopped_ = true;
    return {};
  }
  if (*outcome == platform::file_copy::Outcome::Taken) {
    note_taken(source, target.path);
    return {};
  }
  return finish_item(source, name);
}

Result<void> TreeCopier::copy_link(const std::string& source, const platform::EntryTarget& target) {
  const std::string name = common::path_rules::file_name(source);
  auto copied = platform::file_copy::copy_link(source, target, kept_times());
  if (!copied) return fail(copied.error().within("Cannot create " + name + ": "));
  if (*copied == platform::file_copy::Outcome::Taken) {
    note_taken(source, target.path);
    return {};
  }
  return finish_item(source, name);
}

Result<void> TreeCopier::copy_special(const std::string& source, const platform::EntryTarget& target) {
  const std::string name = common::path_rules::file_name(source);
  auto copied = platform::file_copy::copy_special(source, target, kept_times());
  if (!copied) return fail(copied.error().within("Cannot create " + name + ": "));
  if (copied->taken) {
    note_taken(source, target.path);
    return {};
  }
  if (copied->made) return finish_item(source, name);
  leave_out(source, copied->reason);
  tracker_.advance(1, 0, name);
  return {};
}

void TreeCopier::note_taken(const std::string& source, const std::string& target) {
  if (!left_out_beside_placed(source, target)) {
    std::lock_guard lock(outcomes_mutex_);
    taken_.push_back(source);
  }
  tracker_.advance(1, 0, common::path_rules::file_name(source));
}

bool TreeCopier::left_out_beside_placed(const std::string& source, const std::string& target) {
  const auto folder = common::path_rules::parent(target);
  {
    std::lock_guard lock(outcomes_mutex_);
    if (!folder || made_folder_paths_.count(*folder) == 0) return false;
  }
  leave_out(source, "another item in this folder has the same name on this disk");
  return true;
}

// What stays out also stays at its source: a move leaves it and the folder holding it.
void TreeCopier::leave_out(const std::string& source, const std::string& reason) {
  std::lock_guard lock(outcomes_mutex_);
  left_out_.push_back({source, reason});
}

void TreeCopier::note_made(const std::string& source) {
  std::lock_guard lock(outcomes_mutex_);
  if (auto found = started_index_.find(source); found != started_index_.end()) started_[found->second].made = true;
}

std::vector<TreeCopier::Placed> TreeCopier::placed() const {
  std::lock_guard lock(outcomes_mutex_);
  std::vector<Placed> placed;
  for (const auto& started : started_) {
    if (started.made) placed.push_back({started.source, *started.path});
  }
  return placed;
}

Result<void> TreeCopier::finish_item(const std::string& source, const std::string& name) {
  tracker_.advance(1, 0, name);
  note_made(source);
  if (moving_) {
    std::error_code error;
    const bool removed = fs::remove(source, error);
    if (error) return fail("Cannot remove source after move: " + common::system_error_text(error));
    // Gone already: removed meanwhile, which a move may take as done, unless its disk went.
    if (!removed && source_disks_.taken_out_under(source))
      return fail("copied, but the source could not be removed: the disk was removed");
  }
  std::lock_guard lock(outcomes_mutex_);
  ++done_;
  if (done_paths_.size() < kept_done_paths) done_paths_.push_back(source);
  return {};
}

}  // namespace fs_services
