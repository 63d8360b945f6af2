#include "fs_services/transfer_records.h"

#include <mutex>

#include "common/path_rules.h"
#include "fs_services/abandoned_temporaries.h"
#include "platform/dir_listing.h"
#include "platform/file_ops.h"
#include "platform/file_read.h"
#include "platform/temporary_name.h"

namespace fs_services {
namespace {

// A record holds its folders, each ended by a NUL (no path holds one): the destination first,
// then the trees. A record cut short by a kill holds its whole entries.
constexpr char separator = '\0';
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

void clear_tree(const std::string& path) {
  remove_abandoned_temporaries(path);
  auto folder = platform::Directory::open(path);
  if (!folder) return;
  for (const auto& entry : folder->read_names()) {
    if (entry.kind == platform::FileKind::Directory) clear_tree(common::path_rules::join(path, entry.name));
  }
}

}  // namespace

void keep_transfer_records_in(std::string folder) {
  std::lock_guard lock(folder_mutex);
  records_folder() = std::move(folder);
}

TransferRecord::TransferRecord(const std::string& destination, const std::vector<std::string>& trees) {
  const std::string folder = current_records_folder();
  if (folder.empty() || !platform::create_folders(folder)) return;
  std::string record = destination + separator;
  for (const auto& tree : trees) record.append(tree).push_back(separator);
  for (;;) {
    const std::string path = common::path_rules::join(folder, platform::hidden_temporary_name(record_stem));
    auto created = platform::create_new_file(path, record);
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
    const auto folders = entries_of(*record);
    if (!folders.empty()) remove_abandoned_temporaries(folders.front());
    for (std::size_t i = 1; i < folders.size(); ++i) clear_tree(folders[i]);
    (void)listing.remove(name, false);
  });
}

}  // namespace fs_services
