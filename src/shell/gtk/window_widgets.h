// What every part of an AppWindow works on: its toplevel window, the web view in it, and the
// view's content manager. Window and view are null once GTK has destroyed the window (the view
// goes with it); the content manager lasts as long as this. Main thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace shell::gtk {

class WindowWidgets {
 public:
  // Makes the view on `web_context` (WebDriver may drive it when `controlled_by_automation`) in
  // a new toplevel window, neither shown yet.
  WindowWidgets(WebKitWebContext* web_context, bool controlled_by_automation);
  WindowWidgets(const WindowWidgets&) = delete;
  WindowWidgets& operator=(const WindowWidgets&) = delete;
  // Destroys the window if it is still there.
  ~WindowWidgets();

  GtkWidget* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  WebKitUserContentManager* content_manager() const { return content_manager_; }
  bool alive() const { return window_ != nullptr; }

  // GTK has destroyed the window: neither it nor its view may be touched any more.
  void forget_destroyed();
  // Drops every handler `owner` connected on the content manager, and on the window and the view
  // while they are there.
  void disconnect(gpointer owner) const;

 private:
  WebKitUserContentManager* content_manager_;
  WebKitWebView* view_;
  GtkWidget* window_;
};

}  // namespace shell::gtk
