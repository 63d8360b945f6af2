// How a window shows on the screen: made as its spec asks, then shown, hidden, focused,
// minimized, maximized and moved as the page and the program ask; its scale and its icon. A
// closing window is not shown again. Main thread.
#pragma once

#include <gtk/gtk.h>

#include "context/window_spec.h"
#include "shell/gtk/window_close.h"
#include "shell/gtk/window_widgets.h"

namespace shell::gtk {

class WindowState {
 public:
  // Sets `widgets`' window up as `spec` asks (not shown yet).
  WindowState(const WindowWidgets& widgets, const WindowClose& close, const context::WindowSpec& spec);
  WindowState(const WindowState&) = delete;
  WindowState& operator=(const WindowState&) = delete;
  ~WindowState();

  // Shows the window for the first time, as its spec asks.
  void open();
  void show();
  void hide();
  void focus();
  void minimize();
  void unminimize();
  bool is_minimized() const { return minimized_; }
  bool is_maximized() const { return maximized_; }
  void toggle_maximize();
  // Moves the window's top-left corner to (x, y) in logical screen coordinates.
  void move_to(double x, double y);
  // Physical pixels per logical pixel of the window's monitor.
  double scale_factor() const;
  void set_icon(GdkPixbuf* icon);

 private:
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);

  void apply_spec(const context::WindowSpec& spec);

  const WindowWidgets& widgets_;
  const WindowClose& close_;
  bool visible_on_open_ = true, focus_on_open_ = true, maximized_on_open_ = false, fullscreen_on_open_ = false;
  bool minimized_ = false, maximized_ = false;
};

}  // namespace shell::gtk
