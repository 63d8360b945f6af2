/*
 * Watches presses and pointer motion on the view before its own handling and turns those near an
 * edge into window resizing. Both handlers ask the same hit test, so the cursor shown matches the
 * resize a press would start. They share one small state, owned by the view, which remembers
 * whether the cursor is currently theirs.
 */
#include "shell/gtk/resize_edges.h"

#include <optional>

#include "shell/gtk/main_loop.h"

namespace shell::gtk {
namespace {

constexpr int resize_border = 5;   // px along each edge
constexpr int resize_corner = 12;  // px of each corner that resizes in both directions

// `window` is borrowed; `cursor_set` is true from setting a resize cursor until it is cleared.
struct EdgeState {
  GtkWindow* window;
  bool cursor_set = false;
};

const char* cursor_name(GdkWindowEdge edge) {
  switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST: return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH: return "n-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST: return "ne-resize";
    case GDK_WINDOW_EDGE_WEST: return "w-resize";
    case GDK_WINDOW_EDGE_EAST: return "e-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST: return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH: return "s-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST: return "se-resize";
  }
  return "default";
}

// The resize edge under (x, y) of `view`, when its window can be resized there.
std::optional<GdkWindowEdge> edge_at(const EdgeState& state, GtkWidget* view, double x, double y) {
  if (gtk_window_is_maximized(state.window)) return std::nullopt;
  const double width = gtk_widget_get_allocated_width(view);
  const double height = gtk_widget_get_allocated_height(view);
  // The ranges are half open: in a view 800 wide, west is x from 0 up to 5 and east is x from 795
  // on.
  const bool west = x < resize_border, east = x >= width - resize_border;
  const bool north = y < resize_border, south = y >= height - resize_border;
  const bool west_band = x < resize_corner, east_band = x >= width - resize_corner;
  const bool north_band = y < resize_corner, south_band = y >= height - resize_corner;
  // Corners come before plain edges, or the edges would claim them. A corner is an L-shaped strip:
  // (3, 10) is west and inside the north band, so it resizes north-west, while (10, 10) touches no
  // edge and stays with the page.
  if ((north && west_band) || (west && north_band)) return GDK_WINDOW_EDGE_NORTH_WEST;
  if ((north && east_band) || (east && north_band)) return GDK_WINDOW_EDGE_NORTH_EAST;
  if ((south && west_band) || (west && south_band)) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if ((south && east_band) || (east && south_band)) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (north) return GDK_WINDOW_EDGE_NORTH;
  if (south) return GDK_WINDOW_EDGE_SOUTH;
  if (west) return GDK_WINDOW_EDGE_WEST;
  if (east) return GDK_WINDOW_EDGE_EAST;
  return std::nullopt;
}

gboolean on_button_press(GtkWidget* view, GdkEventButton* event, gpointer data) {
  gboolean handled = FALSE;
  guarded([&] {
    const auto& state = *static_cast<EdgeState*>(data);
    // GTK reports a double click as an extra event of another type, which must not start a second
    // drag.
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return;
    if (auto edge = edge_at(state, view, event->x, event->y)) {
      gtk_window_begin_resize_drag(state.window, *edge, static_cast<gint>(event->button),
                                   static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
      handled = TRUE;
    }
  });
  return handled;
}

gboolean on_motion(GtkWidget* view, GdkEventMotion* event, gpointer data) {
  gboolean handled = FALSE;
  guarded([&] {
    auto& state = *static_cast<EdgeState*>(data);
    // While a button is held the page owns the pointer (selections, drags).
    if ((event->state & GDK_BUTTON1_MASK) != 0) return;
    auto edge = edge_at(state, view, event->x, event->y);
    if (edge) {
      GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(event->window), cursor_name(*edge));
      gdk_window_set_cursor(event->window, cursor);
      // The GDK window keeps its own reference, so ours is dropped here.
      if (cursor != nullptr) g_object_unref(cursor);
      state.cursor_set = true;
      handled = TRUE;
    } else if (state.cursor_set) {
      // Cleared once on leaving the edge; later motions leave the cursor alone, so one the page
      // sets stays.
      gdk_window_set_cursor(event->window, nullptr);
      state.cursor_set = false;
    }
  });
  return handled;
}

}  // namespace

void take_resize_edges(GtkWindow* window, WebKitWebView* view) {
  auto* state = new EdgeState{window};
  // The view frees the state when it is finalized. Call this once per view: a second call would
  // replace the data and delete the state the first handlers still use.
  g_object_set_data_full(G_OBJECT(view), "resize-edges", state,
                         [](gpointer data) { delete static_cast<EdgeState*>(data); });
  // These handlers run before the view's built-in ones, so returning TRUE keeps the event from the
  // page.
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), state);
  g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_motion), state);
}

}  // namespace shell::gtk
