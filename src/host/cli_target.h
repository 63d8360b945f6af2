// The folder or file a command line names, for a first start and for a second launch.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "host/app_handle.h"

namespace host {

struct CliTarget {
  std::string path;
  bool select = false;
};
void to_json(Json& json, const CliTarget& target);

// The first target of `argv` (program path first, skipped).
std::optional<CliTarget> parse_cli_target(const std::vector<std::string>& argv);

// A second launch handed over `argv`: raise "main" (from a short-lived thread after 120 ms)
// and send "open-target" to every window when the arguments name a target.
void on_second_instance(AppHandle& app, const std::vector<std::string>& argv, const std::string& working_dir);

// The program's own argument list, read afresh from the system (program path first).
std::vector<std::string> process_arguments();

}  // namespace host
