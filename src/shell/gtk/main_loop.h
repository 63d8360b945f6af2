// Getting work onto the GTK main thread from any thread.
#pragma once

#include <exception>
#include <functional>

namespace shell::gtk {

// Queues `task` on the default main context; it runs on the main thread after the tasks
// queued before it. Callable from any thread.
void post_to_main_loop(std::function<void()> task);

// True on the thread that runs the main loop, while it runs.
bool on_main_loop_thread();

// Runs a GTK callback's body; an exception that reaches here ends the process through the
// terminate handler, which logs it once (C frames must not be unwound).
template <typename Body>
void guarded(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    std::terminate();
  }
}

}  // namespace shell::gtk
