// Getting work onto the GTK main thread from any thread.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace shell::gtk {

// Queues `task` on the default main context; it runs on the main thread after the tasks
// queued before it. Callable from any thread.
void post_to_main_loop(std::function<void()> task);

// True on the thread that runs the main loop, while it runs.
bool on_main_loop_thread();

// Shares `object`, made on the main thread, so that it is deleted there whichever thread lets go
// of it last: an object holding GTK widgets must not be destroyed anywhere else.
template <typename T>
std::shared_ptr<T> share_from_main_thread(std::unique_ptr<T> object) {
  return std::shared_ptr<T>(object.release(), [main = std::this_thread::get_id()](T* last) {
    if (std::this_thread::get_id() == main) {
      delete last;
    } else {
      post_to_main_loop([last] { delete last; });
    }
  });
}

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
