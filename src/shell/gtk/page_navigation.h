// Which documents a window shows: only the application's own pages, so that no other page can
// reach the commands, and the blank page a closing window unloads to; which one it shows now;
// and a line on standard error when one cannot be loaded. Main thread.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/gtk/window_close.h"
#include "shell/gtk/window_widgets.h"

namespace shell::gtk {

class PageNavigation {
 public:
  // Rules the navigations of `widgets`' view; `label` names the window in the lines it writes.
  PageNavigation(const WindowWidgets& widgets, const WindowClose& close, std::string label);
  PageNavigation(const PageNavigation&) = delete;
  PageNavigation& operator=(const PageNavigation&) = delete;
  ~PageNavigation();

  // True when the document shown is one of the application's own (while a navigation is under
  // way, that is still the old document, whose unload handlers may be calling).
  bool shows_app_origin() const;
  // The view committed a new document.
  void document_committed();

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);

  const WindowWidgets& widgets_;
  const WindowClose& close_;
  std::string label_;
  std::string committed_uri_;  // address of the document on show; the view's own changes at a load's start
};

}  // namespace shell::gtk
