// The single-instance hand-over of the GTK shell: a launch while the program runs hands its
// arguments over and ends; the running program takes them on its main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/app_context.h"
#include "shell/single_instance.h"

namespace shell::gtk {

struct InstanceStart {
  std::optional<int> exit_code = std::nullopt;       // set: this launch ends here, with this code
  std::unique_ptr<InstanceServer> server = nullptr;  // this launch is the instance: later ones reach it while kept
};

// Hands `argv` and the current folder to the running instance of `context`'s identifier (this
// launch then ends with 0, or 1 when that instance did not answer), or makes this launch the
// instance, whose later hand-overs `on_handover` takes on the main thread. When no single
// instance can be had, says why on stderr and lets this launch start on its own.
InstanceStart start_single_instance(const context::AppContext& context, const std::vector<std::string>& argv,
                                    std::function<void(Handover)> on_handover);

}  // namespace shell::gtk
