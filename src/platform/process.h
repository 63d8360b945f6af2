// Starting other programs with argument lists (never through a shell).
#pragma once

#include <string>
#include <vector>

#include "common/result.h"

namespace platform::process {

// Starts `argv[0]` (looked up on PATH when it has no separator) and does not wait for it.
// Fails with the system's text when it cannot be started.
Result<void> spawn_detached(const std::vector<std::string>& argv);

struct Finished {
  int exit_code = -1;  // -1 when ended by a signal
  std::string output;  // standard output and standard error, interleaved
};

// Starts `argv` with no standard input, collects its output, waits for its end.
// Fails with the system's text when it cannot be started.
Result<Finished> run_and_wait(const std::vector<std::string>& argv);

// Absolute path of `name` found on PATH, or empty.
std::string find_on_path(const std::string& name);

}  // namespace platform::process
