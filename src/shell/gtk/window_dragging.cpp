/*
 * Remembers the latest pointer press on the view so that a later start() can hand its button, root
 * position and time to GTK, which needs them to begin a move. Until a first press arrives, start()
 * fails.
 */
#include "shell/gtk/window_dragging.h"

#include "shell/gtk/resize_edges.h"

namespace shell::gtk {

WindowDragging::WindowDragging(const WindowWidgets& widgets, bool resize_edges) : widgets_(widgets) {
  g_signal_connect(widgets_.view(), "button-press-event", G_CALLBACK(on_button_press), this);
  // After the handler that notes presses, which moving the window needs: a press on an edge
  // goes no further.
  if (resize_edges) take_resize_edges(GTK_WINDOW(widgets_.window()), widgets_.view());
}

WindowDragging::~WindowDragging() { widgets_.disconnect(this); }

Result<void> WindowDragging::start() {
  if (widgets_.window() == nullptr) return fail("window not found");
  if (!last_press_) return fail("no pointer press to move the window with");
  gtk_window_begin_move_drag(GTK_WINDOW(widgets_.window()), static_cast<gint>(last_press_->button),
                             static_cast<gint>(last_press_->x_root), static_cast<gint>(last_press_->y_root),
                             last_press_->time);
  return {};
}

gboolean WindowDragging::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* dragging = static_cast<WindowDragging*>(self);
  // GDK reports a double click as extra events of other types besides the plain presses, so those
  // are not stored.
  if (event->type == GDK_BUTTON_PRESS) {
    dragging->last_press_ = Press{event->button, event->x_root, event->y_root, event->time};
  }
  // FALSE lets the press travel on to the view, so the page still gets its click.
  return FALSE;
}

}  // namespace shell::gtk
