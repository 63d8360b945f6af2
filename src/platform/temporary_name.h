// Hidden names for files that are still being written beside their final place. Each names
// the process writing it, so that one left behind by a process that was killed can be told
// from one still being written and from anyone else's file.
#pragma once

#include <chrono>
#include <string>

namespace platform {

// "." + `name` (cut to stay within name length limits) + ".partial-" + this process's machine
// and boot tags, id and start time + "-" + random characters.
std::string hidden_temporary_name(const std::string& name);

// A fresh hidden name beside the file `target`, as a path.
std::string temporary_path_for(const std::string& target);

// True when `name` is a hidden temporary name of ours, whatever its writer's state.
bool is_hidden_temporary_name(const std::string& name);

// Where a temporary lies, as far as telling whether it is abandoned needs.
struct TemporarySite {
  bool shared_folder = true;          // other machines may write the folder (Directory::may_be_shared)
  std::chrono::sys_seconds modified;  // the temporary's last write
};

// A temporary in a shared folder whose writer ran under this machine's identity but not here
// (an earlier boot, or a clone of this machine writing the same folder) is left this long.
inline constexpr std::chrono::hours kCloneGrace{24};

// True when `name` is a hidden temporary name of ours whose writing process has ended: one of
// this boot that is gone; one of this machine's identity that is not running here, where the
// folder is this machine's alone or the temporary was last written more than kCloneGrace ago.
bool is_abandoned_temporary(const std::string& name, const TemporarySite& site);

}  // namespace platform
