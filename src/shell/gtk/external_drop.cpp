/*
 * Handles drags from other programs ahead of WebKit's own drag handlers. Motion accepts the drag,
 * the drop notes its position and asks for the URI list, and the data signal turns that list into
 * paths, ends the drag and calls the handler. One `DropState`, owned by the view, carries the
 * position between the last two steps. For drags begun in this process the handlers step aside.
 */
#include "shell/gtk/external_drop.h"

#include <gtk/gtk.h>

#include <memory>

#include "shell/gtk/main_loop.h"

namespace shell::gtk {
namespace {

struct DropState {
  DropHandler on_drop;
  double x = 0, y = 0;
};

// A drag whose source widget is unknown to this process started in another program.
bool from_outside(GdkDragContext* context) { return gtk_drag_get_source_widget(context) == nullptr; }

// Returning TRUE ends the signal before WebKit's default handler runs; FALSE lets it go on to
// WebKit.
gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!from_outside(context)) return FALSE;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  if (!from_outside(context)) return FALSE;
  auto* state = static_cast<DropState*>(data);
  state->x = x;
  state->y = y;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  return TRUE;
}

void on_drag_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
                  guint time, gpointer data) {
  if (!from_outside(context)) return;
  // This signal has no return value to claim it with, so the emission is stopped by name to keep
  // the data from WebKit.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> paths;
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    for (gchar** uri = uris; *uri != nullptr; ++uri) {
      // Percent escapes are decoded, so `a%20b.png` becomes `a b.png`. An entry that is not a
      // local file gives null and is skipped.
      if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  // The drop counts as successful if at least one path was found. FALSE tells the source not to
  // delete its data, and the handler runs even with an empty list.
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  auto* state = static_cast<DropState*>(data);
  guarded([&] { state->on_drop(std::move(paths), state->x, state->y); });
}

void on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer) {
  if (from_outside(context)) g_signal_stop_emission_by_name(widget, "drag-leave");
}

}  // namespace

void take_external_drops(WebKitWebView* view, DropHandler on_drop) {
  auto* state = new DropState{std::move(on_drop)};
  g_object_set_data_full(G_OBJECT(view), "external-drop", state,
                         [](gpointer data) { delete static_cast<DropState*>(data); });
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), state);
}

}  // namespace shell::gtk
