#include "fs_services/transfer_records.h"

#include <charconv>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "common/path_rules.h"
#include "fs_services/abandoned_temporaries.h"
#include "platform/dir_listing.h"
#include "platform/file_ops.h"
#include "platform/file_read.h"
#include "platform/temporary_name.h"

namespace fs_services {
namespace {

// A record holds its fields, each ended by a NUL (no path holds one): the mark of its form,
// then for each folder the transfer writes in what is cleared there, the folder's device and
// node when the transfer began, and its path. The destination comes first, its own entries
// cleared; then each tree, cleared at every level below, or, one the transfer has yet to make,
// with its parent's device and node, to be taken only as made in that very parent. A record cut
// short by a kill holds its whole fields; only whole folders are taken.
constexpr char separator = '\0';
// No path reads so: the form before this one held only its folders' paths, which cannot tell
// whether a path still names the folder the transfer wrote in. Nothing is cleared for such a
// record; the temporaries it stood for go when a transfer writes to their folder again.
constexpr const char* record_form = "identified folders";
constexpr std::string_view own_entries = "entries";
constexpr std::string_view whole_tree = "tree";
constexpr std::string_view tree_to_make = "tree to make";
// Records are named like the temporaries they help clear, so that their writer can be told.
constexpr const char* record_stem = "transfer";

std::mutex folder_mutex;
std::string& records_folder() {
  static std::string folder;
  return folder;
}

std::string current_records_folder() {
  std::lock_guard lock(folder_mutex);
  return records_folder();
}

std::vector<std::string> entries_of(const std::string& record) {
  std::vector<std::string> entries;
  for (std::size_t at = 0, end; (end = record.find(separator, at)) != std::string::npos; at = end + 1) {
    entries.push_back(record.substr(at, end - at));
  }
  return entries;
}

void add_field(std::string& record, std::string_view field) { record.append(field).push_back(separator); }

void add_folder(std::string& record, std::string_view scope, platform::FileId id, const std::string& path) {
  add_field(record, scope);
  add_field(record, std::to_string(id.device));
  add_field(record, std::to_string(id.node));
  add_field(record, path);
}

std::optional<std::uint64_t> number_in(const std::string& field) {
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), number);
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return number;
}

struct RecordedFolder {
  std::string scope;
  platform::FileId id;
  std::string path;
};

std::vector<RecordedFolder> folders_in(const std::string& record) {
  const auto fields = entries_of(record);
  std::vector<RecordedFolder> folders;
  if (fields.empty() || fields.front() != record_form) return folders;
  for (std::size_t at = 1; at + 4 <= fields.size(); at += 4) {
    const auto device = number_in(fields[at + 1]);
    const auto node = number_in(fields[at + 2]);
    if (!device || !node) break;
    folders.push_back({fields[at], {*device, *node}, fields[at + 3]});
  }
  return folders;
}

// The folder that `path` names (a link there followed), and its device and node.
std::optional<std::pair<platform::Directory, platform::FileId>> folder_at(const std::string& path) {
  auto folder = platform::Directory::open(path);
  if (!folder) return std::nullopt;
  const auto info = folder->self_info();
  if (!info) return std::nullopt;
  return std::pair(std::move(*folder), info->id);
}

// The folder `path` when it is still the one recorded as `id`.
std::optional<platform::Directory> recorded_folder(const std::string& path, platform::FileId id) {
  auto found = folder_at(path);
  if (!found || found->second != id) return std::nullopt;
  return std::move(found->first);
}

// Every level below is reached from the one above, no link followed.
void clear_tree(const platform::Directory& folder) {
  remove_abandoned_temporaries(folder);
  for (const auto& entry : folder.read_names()) {
    if (entry.kind != platform::FileKind::Directory) continue;
    if (auto inner = folder.open_child(entry.name)) clear_tree(*inner);
  }
}

void clear_recorded(const RecordedFolder& recorded) {
  if (recorded.scope == tree_to_make) {
    const auto parent = common::path_rules::parent(recorded.path);
    const auto folder = parent ? recorded_folder(*parent, recorded.id) : std::nullopt;
    if (!folder) return;
    if (auto made = folder->open_child(common::path_rules::file_name(recorded.path))) clear_tree(*made);
    return;
  }
  const auto folder = recorded_folder(recorded.path, recorded.id);
  if (!folder) return;
  if (recorded.scope == whole_tree) {
    clear_tree(*folder);
  } else if (recorded.scope == own_entries) {
    remove_abandoned_temporaries(*folder);
  }
}

// The record of a transfer into `destination` and `trees`; none when the destination is no folder.
std::optional<std::string> record_of(const std::string& destination, const std::vector<std::string>& trees) {
  const auto target = folder_at(destination);
  if (!target) return std::nullopt;
  std::string record;
  add_field(record, record_form);
  add_folder(record, own_entries, target->second, destination);
  for (const auto& tree : trees) {
    if (const auto existing = folder_at(tree)) {
      add_folder(record, whole_tree, existing->second, tree);
    } else if (const auto parent = common::path_rules::parent(tree)) {
      if (const auto above = folder_at(*parent)) add_folder(record, tree_to_make, above->second, tree);
    }
  }
  return record;
}

}  // namespace

void keep_transfer_records_in(std::string folder) {
  std::lock_guard lock(folder_mutex);
  records_folder() = std::move(folder);
}

TransferRecord::TransferRecord(const std::string& destination, const std::vector<std::string>& trees) {
  const std::string folder = current_records_folder();
  if (folder.empty()) return;
  const auto record = record_of(destination, trees);
  if (!record || !platform::create_folders(folder)) return;
  for (;;) {
    const std::string path = common::path_rules::join(folder, platform::hidden_temporary_name(record_stem));
    auto created = platform::create_new_file(path, *record);
    if (!created) return;
    if (*created) {
      path_ = path;
      return;
    }
  }
}

TransferRecord::~TransferRecord() {
  if (!path_.empty()) (void)platform::remove_file(path_);
}

void clear_after_ended_transfers() {
  const std::string folder = current_records_folder();
  if (folder.empty()) return;
  for_each_abandoned_temporary(folder, [&](const platform::Directory& listing, const std::string& name) {
    auto record = platform::read_file(common::path_rules::join(folder, name));
    if (!record) return;
    for (const auto& recorded : folders_in(*record)) clear_recorded(recorded);
    (void)listing.remove(name, false);
  });
}

}  // namespace fs_services
