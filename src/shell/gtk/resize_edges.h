// The resize edges of a window without decorations: the window manager draws no border to
// drag, so the view's outermost pixels resize the window, with the matching cursor.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace shell::gtk {

// Lets a primary press on the edges of `view` resize `window`, unless the window is maximized.
// The page gets every press and motion elsewhere, and all of them while a button is held.
// Main thread; lasts as long as the view.
void take_resize_edges(GtkWindow* window, WebKitWebView* view);

}  // namespace shell::gtk
