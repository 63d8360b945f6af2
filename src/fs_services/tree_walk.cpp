/*
 * Visits the start entry, then each folder's entries depth-first, handing every one to the visitor
 * as a `WalkEntry` that reads its path and metadata only when asked. `walk_tree` deals with the
 * start and passes its folder to a `Walker`, where `walk_folder` and `walk_entries` call each
 * other down the tree. A Stop travels back up as false. With parallel subtrees, the start's direct
 * entries are visited first, and the folders among them are then walked by copies of the `Walker`.
 */
#include "fs_services/tree_walk.h"

#include <vector>

#include "common/path_rules.h"
#include "fs_services/mount_point_queries.h"
#include "fs_services/parallel_chunks.h"

namespace fs_services {

WalkEntry::WalkEntry(const std::string& parent_path, const std::string& name, unsigned depth,
                     std::optional<platform::FileKind> kind, const platform::Directory& folder,
                     std::optional<Result<platform::FileInfo>> info)
    : parent_(&parent_path), name_(&name), depth_(depth), kind_(kind), folder_(&folder), info_(std::move(info)) {}

// There is no parent or folder to fall back on here, so `path_` and `info_` are set from the
// outset and the null pointers are never followed. `name_` points into this same object, which a
// copy would leave pointing at the old one. `kind_` is declared before `info_`, so it reads `info`
// before that is moved away.
WalkEntry::WalkEntry(std::string path, std::string name, Result<platform::FileInfo> info)
    : parent_(nullptr),
      path_(std::move(path)),
      own_name_(std::move(name)),
      name_(&own_name_),
      depth_(0),
      kind_(info ? std::optional(info->kind) : std::nullopt),
      folder_(nullptr),
      info_(std::move(info)) {}

const std::string& WalkEntry::path() {
  if (!path_) path_ = common::path_rules::join(*parent_, *name_);
  return *path_;
}

// A failed read is kept as well: later calls answer null without asking the disk again.
const platform::FileInfo* WalkEntry::info() {
  if (!info_) info_ = folder_->info_of(*name_);
  return *info_ ? &**info_ : nullptr;
}

// The kind from the listing saves a metadata read; only an entry listed without one costs a call
// to `info`.
bool WalkEntry::is_real_folder() {
  if (kind_) return *kind_ == platform::FileKind::Directory;
  const platform::FileInfo* own = info();
  return own != nullptr && own->kind == platform::FileKind::Directory;
}

namespace {

class Walker {
 public:
  Walker(const WalkOptions& options, const std::function<WalkStep(WalkEntry&)>& visit)
      : options_(options), visit_(visit), mounts_(platform::MountPoints::read()) {}

  // Walks the contents of `folder` (at `path`, depth `depth`); false once the visitor stopped.
  bool walk_folder(const platform::Directory& folder, const std::string& path, unsigned depth) {
    auto self = folder.self_info();
    if (!self) return true;
    // `ancestors_` holds just the folders between the start and here, not all those seen. If /a is
    // mounted again at /a/b, b has the id of /a and its contents are skipped, while the walk goes
    // on with b's siblings.
    for (const auto& seen : ancestors_) {
      if (seen == self->id) return true;
    }
    ancestors_.push_back(self->id);
    const bool going_on = walk_entries(folder, path, depth + 1);
    ancestors_.pop_back();
    return going_on;
  }

 private:
  bool walk_entries(const platform::Directory& folder, const std::string& path, unsigned depth) {
    const auto names = folder.read_names();
    const MountPointQueries mounted(path, folder.mounted_entries(mounts_));
    std::vector<std::optional<Result<platform::FileInfo>>> known(names.size());
    if (options_.prefetch_info) prefetch(folder, names, mounted, known);
    // Depth 1 means the start's own entries, so the walkers of the subtrees, which begin at depth
    // 2, do not split again.
    const bool in_parallel = options_.parallel_subtrees && depth == 1;
    std::vector<std::pair<std::string, std::string>> subtrees;  // name and path, walked afterwards
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::optional<platform::FileKind> kind = names[i].kind;
      if (mounted.holds(names[i].name)) {
        // A volume that does not answer is neither entered nor told by its metadata.
        if (auto info = mounted.wait_for(names[i].name)) {
          known[i] = Result<platform::FileInfo>(std::move(*info));
        } else {
          known[i] = Result<platform::FileInfo>(fail("Not answering: " + names[i].name));
          // With the kind cleared, `is_real_folder` has to go by the failed metadata above and
          // answers false. A kind of Directory left in place would send the walk into the volume
          // that does not answer.
          kind.reset();
        }
      }
      WalkEntry entry(path, names[i].name, depth, kind, folder, std::move(known[i]));
      if (visit_(entry) == WalkStep::Stop && !in_parallel) return false;
      // With a limit of 1 the start's entries are visited, but none is entered.
      if (options_.max_depth && depth >= *options_.max_depth) continue;
      if (!entry.is_real_folder()) continue;
      if (in_parallel) {
        // The path is copied because `entry` ends with this iteration, before the subtrees are
        // walked.
        subtrees.emplace_back(names[i].name, entry.path());
        continue;
      }
      auto child = folder.open_child(names[i].name);
      if (!child) continue;
      if (!walk_folder(*child, entry.path(), depth)) return false;
    }
    if (in_parallel) walk_subtrees(folder, subtrees, depth);
    return true;
  }

  void walk_subtrees(const platform::Directory& folder,
                     const std::vector<std::pair<std::string, std::string>>& subtrees, unsigned depth) const {
    for_each_chunk(subtrees.size(), 1, [&](std::size_t, std::size_t begin, std::size_t end) {
      // The copy brings the ancestors and mount points read so far, so a loop back to the start is
      // still noticed, and each chunk pushes and pops on its own stack. A Stop below ends just the
      // subtree it came from, as the result is dropped.
      Walker walker(*this);
      for (std::size_t i = begin; i < end; ++i) {
        if (auto child = folder.open_child(subtrees[i].first)) walker.walk_folder(*child, subtrees[i].second, depth);
      }
    });
  }

  static void prefetch(const platform::Directory& folder, const std::vector<platform::DirEntryName>& names,
                       const MountPointQueries& mounted,
                       std::vector<std::optional<Result<platform::FileInfo>>>& known) {
    std::vector<platform::DirEntryName> wanted;
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Folders are left to be read on demand, and mounted entries to the wait with a deadline. An
      // entry of unknown kind is read here too.
      if (names[i].kind == platform::FileKind::Directory || mounted.holds(names[i].name)) continue;
      wanted.push_back(names[i]);
      positions.push_back(i);
    }
    auto infos = folder.info_of_all(wanted);
    // The answers follow the order of `wanted`. For a folder followed by two files, `positions` is
    // 1, 2, so the first answer goes to `known[1]` and `known[0]` stays empty.
    for (std::size_t i = 0; i < positions.size(); ++i) known[positions[i]] = std::move(infos[i]);
  }

  const WalkOptions& options_;
  const std::function<WalkStep(WalkEntry&)>& visit_;
  std::vector<platform::FileId> ancestors_;
  platform::MountPoints mounts_;  // read once for the walk
};

}  // namespace

void walk_tree(const std::string& start, const WalkOptions& options, const std::function<WalkStep(WalkEntry&)>& visit) {
  auto own = platform::query_file_info(start, platform::Links::DontFollow);
  if (!own) return;
  std::string name = common::path_rules::file_name(start);
  if (name.empty()) name = start;
  // Worked out before `own` is moved into the entry below. A start that is a link counts as a
  // folder when its target is one.
  const bool enter = own->kind == platform::FileKind::Directory ||
                     (own->kind == platform::FileKind::Symlink && platform::is_folder(start));
  WalkEntry entry(start, std::move(name), std::move(own));
  if (visit(entry) == WalkStep::Stop || !enter) return;
  if (options.max_depth && *options.max_depth == 0) return;
  auto folder = platform::Directory::open(start);
  if (!folder) return;
  Walker(options, visit).walk_folder(*folder, start, 0);
}

}  // namespace fs_services
