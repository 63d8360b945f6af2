// How a window closes: the page is asked first (its beforeunload handlers), then unloads (its
// unload handlers may still post calls, which are answered), and only then does the window go.
// Main thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/window_widgets.h"

namespace shell::gtk {

class WindowClose {
 public:
  // Takes the window manager's close button of `widgets`' window.
  explicit WindowClose(const WindowWidgets& widgets);
  WindowClose(const WindowClose&) = delete;
  WindowClose& operator=(const WindowClose&) = delete;
  ~WindowClose();

  // Lets the page run its unload handlers, then destroys the window.
  void request();
  // True from the moment the page agreed to close: it unloads, and the window is hidden.
  bool closing() const { return closing_; }

  // The view committed a document: while closing, that is the blank page, which comes after
  // every message the unload handlers posted, so the window goes now.
  void document_committed();
  // GTK destroyed the window.
  void window_destroyed();

 private:
  static void on_view_close(WebKitWebView*, gpointer self);
  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);

  void destroy_window();
  void stop_grace_timeout();

  const WindowWidgets& widgets_;
  bool closing_ = false;
  guint grace_timeout_ = 0;
};

}  // namespace shell::gtk
