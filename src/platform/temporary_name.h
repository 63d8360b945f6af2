// Hidden names for files that are still being written beside their final place. Each names
// the process writing it, so that one left behind by a process that was killed can be told
// from one still being written and from anyone else's file.
#pragma once

#include <string>

namespace platform {

// "." + `name` (cut to stay within name length limits) + ".partial-" + this process's machine
// and boot tags, id and start time + "-" + random characters.
std::string hidden_temporary_name(const std::string& name);

// A fresh hidden name beside the file `target`, as a path.
std::string temporary_path_for(const std::string& target);

// True when `name` is a hidden temporary name of ours whose writing process has ended.
bool is_abandoned_temporary(const std::string& name);

}  // namespace platform
