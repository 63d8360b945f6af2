#include "fs_services/source_overlap.h"

#include <filesystem>
#include <optional>

#include "common/path_rules.h"
#include "platform/dir_listing.h"
#include "platform/file_info.h"

namespace fs_services {
namespace {

namespace fs = std::filesystem;
using platform::FileId;
using platform::Links;

std::optional<FileId> id_of(const std::string& path) {
  auto info = platform::query_file_info(path, Links::Follow);
  if (!info) return std::nullopt;
  return info->id;
}

// Identities are compared rather than names, so that letter case and other spellings of one
// folder agree.
bool resolves_within_id(const std::string& path, const FileId& folder) {
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(fs::path(std::u8string(path.begin(), path.end())), error);
  if (error) return false;
  for (fs::path at = resolved;; at = at.parent_path()) {
    const std::u8string text = at.u8string();
    if (id_of(std::string(text.begin(), text.end())) == folder) return true;
    if (!at.has_relative_path()) return false;
  }
}

bool merge_writes_within(const std::string& source, const std::string& target, const FileId& root) {
  if (resolves_within_id(target, root)) return true;
  // A target that is missing (or no folder) gets only new entries below it.
  if (!platform::is_folder(target)) return false;
  auto folder = platform::Directory::open(source);
  if (!folder) return false;
  for (const auto& entry : folder->read_names()) {
    // Links inside the source are copied as links, so only real folders are merged into.
    auto own = folder->info_of(entry.name);
    if (!own || own->kind != platform::FileKind::Directory) continue;
    if (merge_writes_within(common::path_rules::join(source, entry.name), common::path_rules::join(target, entry.name),
                            root)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool resolves_within(const std::string& path, const std::string& folder) {
  const auto id = id_of(folder);
  return id && resolves_within_id(path, *id);
}

bool writes_into_source(const std::string& source, const std::string& target) {
  const auto root = id_of(source);
  return root && merge_writes_within(source, target, *root);
}

}  // namespace fs_services
