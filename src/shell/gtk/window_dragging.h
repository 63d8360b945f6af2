// Moving and resizing a window with the pointer: the last press on its view, which a move the
// page asks for starts from, and for a window without decorations the view's resize edges.
// Main thread.
#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "common/result.h"
#include "shell/gtk/window_widgets.h"

namespace shell::gtk {

class WindowDragging {
 public:
  // Notes the presses on `widgets`' view; with `resize_edges`, its edges resize the window.
  WindowDragging(const WindowWidgets& widgets, bool resize_edges);
  WindowDragging(const WindowDragging&) = delete;
  WindowDragging& operator=(const WindowDragging&) = delete;
  ~WindowDragging();

  // Moves the window with the pointer from the press that is under way.
  Result<void> start();

 private:
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);

  struct Press {
    guint button = 0;
    double x_root = 0, y_root = 0;
    guint32 time = 0;
  };

  const WindowWidgets& widgets_;
  std::optional<Press> last_press_;
};

}  // namespace shell::gtk
