/*
 * Runs closures on GLib's default main context as one-shot sources, each owning its heap copy of
 * the task until the source is destroyed.
 */
#include "shell/gtk/main_loop.h"

#include <glib.h>

namespace shell::gtk {

void post_to_main_loop(std::function<void()> task) {
  auto* owned = new std::function<void()>(std::move(task));
  // Default priority, above GTK's redraws, where an idle source would usually wait behind them.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        guarded([&] { (*static_cast<std::function<void()>*>(data))(); });
        return G_SOURCE_REMOVE;
      },
      owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool on_main_loop_thread() { return g_main_context_is_owner(g_main_context_default()) != FALSE; }

}  // namespace shell::gtk
