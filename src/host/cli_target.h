// The folder or file a command line names, for a first start and for a second launch.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "dispatch/app_handle.h"

namespace host {

struct CliTarget {
  std::string path;     // as written, outer double quotes removed; not made absolute
  bool select = false;  // reveal the item in its folder instead of opening it as a folder
};
// {"path": ..., "select": ...}, as the command answers it and as "open-target" carries it.
void to_json(Json& json, const CliTarget& target);

// The first target of `argv` (program path first, skipped): a "/select,<path>" form (also
// "/select <path>"), else the first argument naming an existing folder (opened) or file
// (selected). Arguments beginning with "-" are switches and skipped; one beginning with "/" is
// a path. Relative paths are taken as written against this process's working directory or,
// when `working_dir` is given, joined to it (the target then holds the joined path).
std::optional<CliTarget> parse_cli_target(const std::vector<std::string>& argv, const std::string& working_dir = {});

// A second launch handed over `argv` and its `working_dir`: raise "main" (from a short-lived
// thread after 120 ms) and send "open-target" to every window when the arguments name a
// target, relative ones read against `working_dir`. Never throws.
void on_second_instance(dispatch::AppHandle& app, const std::vector<std::string>& argv, const std::string& working_dir);

// Opens `target` in the window "main" as a second launch naming it does: raises the window and
// sends "open-target" to every window. Never throws.
void show_in_main_window(dispatch::AppHandle& app, const CliTarget& target);

// parse_cli_target of this process's own arguments.
std::optional<CliTarget> get_cli_target();
// The target's path when it is a folder to open; none for a file or a select form.
std::optional<std::string> get_cli_path();

}  // namespace host
