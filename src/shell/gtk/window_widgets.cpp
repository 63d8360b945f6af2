#include "shell/gtk/window_widgets.h"

namespace shell::gtk {

WindowWidgets::WindowWidgets(WebKitWebContext* web_context, bool controlled_by_automation)
    : content_manager_(webkit_user_content_manager_new()) {
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                       content_manager_, "is-controlled-by-automation",
                                       controlled_by_automation ? TRUE : FALSE, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // A page kept in the back/forward cache gets no unload event, and its unload handlers must run.
  webkit_settings_set_enable_page_cache(settings, FALSE);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
}

WindowWidgets::~WindowWidgets() {
  if (window_ != nullptr) gtk_widget_destroy(window_);
  g_object_unref(content_manager_);
}

void WindowWidgets::disconnect(gpointer owner) const {
  // The content manager lives as long as the widgets do, the window and the view maybe not.
  g_signal_handlers_disconnect_by_data(content_manager_, owner);
  if (window_ == nullptr) return;
  g_signal_handlers_disconnect_by_data(view_, owner);
  g_signal_handlers_disconnect_by_data(window_, owner);
}

void WindowWidgets::forget_destroyed() {
  window_ = nullptr;
  view_ = nullptr;
}

}  // namespace shell::gtk
