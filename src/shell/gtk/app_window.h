// One window of the program: a GtkWindow holding one WebKitWebView, made from a WindowSpec. It
// owns the parts that do its jobs, each in a file of its own, and tells them when the view's
// documents start and load and when GTK destroyed it. Every method runs on the main thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <utility>

#include "context/window_spec.h"
#include "shell/gtk/page_bridge.h"
#include "shell/gtk/page_navigation.h"
#include "shell/gtk/window_close.h"
#include "shell/gtk/window_dragging.h"
#include "shell/gtk/window_state.h"
#include "shell/gtk/window_widgets.h"

namespace shell::gtk {

// What a window tells its owner.
struct WindowEvents {
  std::function<void(const PostedMessage& message)> on_message;  // a call posted by the page
  std::function<void()> on_destroyed;                            // the window is gone
};

class AppWindow {
 public:
  // Builds the window and its view from `spec` (not shown yet); `page_uri` is the address to load.
  AppWindow(const context::WindowSpec& spec, std::string page_uri, WebKitWebContext* web_context,
            bool controlled_by_automation);
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;
  ~AppWindow();

  // Where the window reports to; set before `open`.
  void set_events(WindowEvents events) { events_ = std::move(events); }
  // Starts loading the page and shows the window as its spec asks.
  void open();

  const std::string& label() const { return label_; }
  WebKitWebView* view() const { return widgets_.view(); }
  bool alive() const { return widgets_.alive(); }

  PageBridge& bridge() { return bridge_; }
  const PageNavigation& navigation() const { return navigation_; }
  WindowClose& close_protocol() { return close_; }
  WindowDragging& dragging() { return dragging_; }
  WindowState& state() { return state_; }

 private:
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  std::string label_;
  std::string page_uri_;
  WindowEvents events_;
  // The widgets first: the parts work on them, and they go last.
  WindowWidgets widgets_;
  WindowClose close_;
  PageBridge bridge_;
  PageNavigation navigation_;
  WindowDragging dragging_;
  WindowState state_;
};

}  // namespace shell::gtk
