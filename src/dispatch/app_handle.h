// What the dispatcher hands to commands that take the application: the shared registries
// and the shell (events to all windows, window lookup).
#pragma once

#include "dispatch/detach_paths.h"
#include "dispatch/transfer_ops.h"
#include "shell/shell.h"

namespace dispatch {

struct AppHandle {
  DetachPaths& detach_paths;
  TransferOps& transfer_ops;
  shell::Shell& shell;
};

}  // namespace dispatch
