// An open folder: its entry names and each entry's own metadata, read relative to the open
// folder so that a listing stays consistent while paths change around it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/file_info.h"
#include "platform/mount_points.h"

namespace platform {

struct DirEntryName {
  std::string name;
  // The kind as the listing reports it (a link is Symlink), or none when the file system does
  // not say; then only the entry's metadata tells.
  std::optional<FileKind> kind;
};

class Directory {
 public:
  // Opens the folder `path`, following a link at `path` itself; fails with the system's text.
  static Result<Directory> open(const std::string& path);

  Directory(Directory&& other) noexcept;
  Directory& operator=(Directory&& other) noexcept;
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory();

  // Opens the sub-folder `name`; never follows a link (a link there fails).
  Result<Directory> open_child(const std::string& name) const;

  // Every entry except "." and ".."; a failure part-way ends the listing with what was read.
  // Not to be called from two threads at once on one folder.
  std::vector<DirEntryName> read_names() const;

  // Metadata of the entry `name` itself (a link is not followed). Where the system's listing
  // carries it (Windows), as the last `read_names` saw it.
  Result<FileInfo> info_of(const std::string& name) const;

  // `info_of` for each of `entries`, in the same order, queried on several threads at once.
  std::vector<Result<FileInfo>> info_of_all(const std::vector<DirEntryName>& entries) const;

  // Metadata of the open folder itself.
  Result<FileInfo> self_info() const;

  // True when the entry `name` itself (a link is not followed) belongs to the user this process
  // runs as (here: its effective user); false also when that cannot be told.
  bool is_own(const std::string& name) const;

  // The names of the entries on which a volume of `mounts` is mounted, told without asking
  // those volumes (their metadata may never come).
  std::vector<std::string> mounted_entries(const MountPoints& mounts) const;

  // False only when the folder lies on a disk of this machine alone; a network or removable
  // file system, or one the system does not name, may be written by other machines too.
  bool may_be_shared() const;

  // Removes the entry `name`: an empty sub-folder when `is_folder`, else a file or a link.
  Result<void> remove(const std::string& name, bool is_folder) const;

 private:
  // The open folder as the system holds it.
  struct State;
  explicit Directory(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform
