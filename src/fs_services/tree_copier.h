// Copies files, links and folder trees to target paths (moving deletes each source item once
// its copy is in place). Folder links are copied as links, never followed. Small files of
// every source started go through one pool, so many sources copy as fast as one folder of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/result.h"
#include "dispatch/transfer_progress.h"
#include "fs_services/file_copy_pool.h"
#include "fs_services/left_out.h"
#include "fs_services/source_disks.h"
#include "fs_services/transfer_target.h"
#include "platform/file_identity.h"
#include "platform/folder_mode.h"
#include "platform/item_times.h"

namespace fs_services {

class TreeCopier {
 public:
  enum class Outcome { Completed, Cancelled };

  // `large_files` are copied one at a time, the rest through the pool. `folder_times` are the
  // source folders' times as they were before anything listed them.
  TreeCopier(dispatch::ProgressTracker& tracker, bool moving, std::unordered_set<std::string> large_files,
             std::unordered_map<std::string, platform::item_times::Times> folder_times);

  // Starts copying `source` (seen as `kind`) to `target`, taken as `when_taken` says: where it
  // replaces, merging into a folder that is there already; its small files may still be in
  // flight on return. An error text ends the copy at once (the files in flight finish first),
  // and nothing is started after a cancel or a failed file.
  Result<void> start(const std::string& source, const std::string& target, platform::file_identity::Kind kind,
                     WhenTaken when_taken);
  // A move's sources, before any is started: the disks they are on, so that a source found gone
  // can be told from one whose disk was taken out.
  void note_source_disks(const std::vector<std::string>& sources) { source_disks_.note(sources); }
  // Waits for everything started and answers the first failure of a file in flight. Each
  // folder it made then takes its source's times and mode, and a move removes the source folders it
  // emptied. What was finished stays, and no half-written
  // file is left behind.
  Result<Outcome> finish();
  // A cancel was seen or a file failed: nothing more is started, and `finish` says which.
  bool halted() const;
  // What was left out so far: special files (a FIFO is made anew, nothing else special is
  // copied), and items whose name met one the copy placed, where the disk holds both as one.
  // Read once the copy is finished.
  const std::vector<LeftOut>& left_out() const { return left_out_; }
  // The items not copied because their names were taken meanwhile (they stay where they are):
  // sources, and entries of the folders copied; each once `finish` has answered.
  const std::vector<std::string>& taken() const { return taken_; }
  // The items copied whole (a moved one removed at its source), the first `kept_done_paths` by
  // their source paths.
  std::uint64_t done() const { return done_; }
  const std::vector<std::string>& done_paths() const { return done_paths_; }
  static constexpr std::size_t kept_done_paths = 100;
  // Each started source made at its target (whole or in part) and the path it got there, in
  // the order started; a folder merged into is not among them.
  struct Placed {
    std::string source;
    std::string path;
  };
  std::vector<Placed> placed() const;

 private:
  Result<void> walk(const std::string& source, const platform::EntryTarget& target, platform::file_identity::Kind kind);
  Result<void> copy_folder(const std::string& source, const platform::EntryTarget& target);
  Result<void> copy_file(const std::string& source, const platform::EntryTarget& target);
  Result<void> copy_link(const std::string& source, const platform::EntryTarget& target);
  Result<void> copy_special(const std::string& source, const platform::EntryTarget& target);
  // A file, link or FIFO none of whose names was free at `target`: counted as done, as a copied
  // one is.
  void note_taken(const std::string& source, const std::string& target);
  // True, and `source` left out, where `target` is in a folder this copy made: the name that
  // stands there is one the copy placed, which the disk holds as the same as this one.
  bool left_out_beside_placed(const std::string& source, const std::string& target);
  void leave_out(const std::string& source, const std::string& reason);
  // `source` now stands at its target: a started source is placed there.
  void note_made(const std::string& source);
  Result<void> finish_item(const std::string& source, const std::string& name);
  FileCopyPool& pool();
  platform::item_times::Kept kept_times() const;
  std::optional<platform::item_times::Times> times_before_listing(const std::string& folder) const;

  // A folder's times go on once everything in it is in, since writing its entries changes them,
  // and its mode then too, as one without write access could take none.
  struct MadeFolder {
    std::string target;
    std::optional<platform::item_times::Times> source_times;
    std::optional<platform::folder_mode::Mode> source_mode;
  };

  dispatch::ProgressTracker& tracker_;
  bool moving_;
  std::atomic<bool> stopped_{false};
  // A started source: the name its target took (the last one offered), and whether it was made.
  struct Started {
    std::string source;
    std::shared_ptr<std::string> path;
    bool made = false;
  };
  mutable std::mutex outcomes_mutex_;  // the pool's threads note outcomes too
  std::vector<Started> started_;
  std::unordered_map<std::string, std::size_t> started_index_;
  std::vector<std::string> taken_;
  std::uint64_t done_ = 0;
  std::vector<std::string> done_paths_;
  std::unordered_set<std::string> large_files_;
  std::unordered_map<std::string, platform::item_times::Times> source_folder_times_;
  std::vector<std::string> emptied_folders_;
  std::vector<MadeFolder> made_folders_;               // each folder after the folders below it
  SourceDisks source_disks_;                           // a move's, to tell a source gone from one taken out
  std::unordered_set<std::string> made_folder_paths_;  // guarded by outcomes_mutex_
  std::vector<LeftOut> left_out_;
  std::unique_ptr<FileCopyPool> pool_;
};

}  // namespace fs_services
