#include "shell/gtk/app_window.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "shell/app_origin.h"
#include "shell/gtk/external_drop.h"
#include "shell/gtk/main_loop.h"
#include "shell/gtk/resize_edges.h"
#include "shell/random_secret.h"

namespace shell::gtk {
namespace {

GdkRGBA to_gdk(const context::Rgba& colour) {
  return GdkRGBA{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0};
}

}  // namespace

AppWindow::AppWindow(const context::WindowSpec& spec, std::string page_uri, WebKitWebContext* web_context,
                     bool controlled_by_automation)
    : label_(spec.label), page_uri_(std::move(page_uri)), bridge_key_(random_secret()) {
  install_bridge();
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

  if (spec.drag_drop_enabled) {
    // Reported as an event only: no page acts on files from other programs.
    take_external_drops(view_, [this](std::vector<std::string> paths, double x, double y) {
      send_event("drag-drop", Json{{"paths", std::move(paths)}, {"position", Json{{"x", x}, {"y", y}}}});
    });
  }
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_event), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);

  apply_spec(spec);
}

AppWindow::~AppWindow() {
  if (close_timeout_ != 0) g_source_remove(close_timeout_);
  g_signal_handlers_disconnect_by_data(content_manager_, this);
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
  g_object_unref(content_manager_);
}

void AppWindow::apply_spec(const context::WindowSpec& spec) {
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_decorated(window, spec.decorations ? TRUE : FALSE);
  gtk_window_set_resizable(window, spec.resizable ? TRUE : FALSE);
  gtk_window_set_deletable(window, spec.closable ? TRUE : FALSE);
  gtk_window_set_default_size(window, static_cast<int>(spec.width), static_cast<int>(spec.height));
  // A fixed-size window takes its content's request, and the view's own is larger than a pill.
  if (!spec.resizable) {
    gtk_widget_set_size_request(GTK_WIDGET(view_), static_cast<int>(spec.width), static_cast<int>(spec.height));
  }

  GdkGeometry limits{};
  int hints = 0;
  if (spec.min_width || spec.min_height) {
    limits.min_width = static_cast<int>(spec.min_width.value_or(0));
    limits.min_height = static_cast<int>(spec.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (spec.max_width || spec.max_height) {
    limits.max_width = static_cast<int>(spec.max_width.value_or(G_MAXSHORT));
    limits.max_height = static_cast<int>(spec.max_height.value_or(G_MAXSHORT));
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) gtk_window_set_geometry_hints(window, nullptr, &limits, static_cast<GdkWindowHints>(hints));

  if (spec.x && spec.y) {
    gtk_window_move(window, static_cast<int>(*spec.x), static_cast<int>(*spec.y));
  } else if (spec.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_keep_above(window, spec.always_on_top ? TRUE : FALSE);
  gtk_window_set_keep_below(window, spec.always_on_bottom ? TRUE : FALSE);
  gtk_window_set_skip_taskbar_hint(window, spec.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_skip_pager_hint(window, spec.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_accept_focus(window, spec.focusable ? TRUE : FALSE);
  gtk_window_set_focus_on_map(window, spec.focus && spec.focusable ? TRUE : FALSE);

  if (spec.transparent) {
    // Without a compositing manager the RGBA visual is absent and the window stays opaque.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_))) {
      gtk_widget_set_visual(window_, rgba);
    }
    gtk_widget_set_app_paintable(window_, TRUE);
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
  } else if (spec.background_color) {
    GdkRGBA colour = to_gdk(*spec.background_color);
    webkit_web_view_set_background_color(view_, &colour);
  }

  visible_on_open_ = spec.visible;
  focus_on_open_ = spec.focus && spec.focusable;
  maximized_on_open_ = spec.maximized;
  fullscreen_on_open_ = spec.fullscreen;
  // After the handler that notes presses, which moving the window needs.
  if (!spec.decorations && spec.resizable) take_resize_edges(window, view_);
}

void AppWindow::open() {
  webkit_web_view_load_uri(view_, page_uri_.c_str());
  if (maximized_on_open_) gtk_window_maximize(GTK_WINDOW(window_));
  if (fullscreen_on_open_) gtk_window_fullscreen(GTK_WINDOW(window_));
  if (visible_on_open_) {
    gtk_widget_show_all(window_);
    if (focus_on_open_) gtk_window_present(GTK_WINDOW(window_));
  } else {
    gtk_widget_show(GTK_WIDGET(view_));
  }
}

bool AppWindow::shows_app_origin() const { return view_ != nullptr && is_app_address(committed_uri_); }

void AppWindow::show() {
  if (window_ != nullptr && !closing_) gtk_widget_show_all(window_);
}

void AppWindow::hide() {
  if (window_ != nullptr) gtk_widget_hide(window_);
}

void AppWindow::focus() {
  if (window_ != nullptr && !closing_) gtk_window_present(GTK_WINDOW(window_));
}

void AppWindow::minimize() {
  if (window_ != nullptr) gtk_window_iconify(GTK_WINDOW(window_));
}

void AppWindow::unminimize() {
  if (window_ != nullptr) gtk_window_deiconify(GTK_WINDOW(window_));
}

void AppWindow::toggle_maximize() {
  if (window_ == nullptr) return;
  if (maximized_) {
    gtk_window_unmaximize(GTK_WINDOW(window_));
  } else {
    gtk_window_maximize(GTK_WINDOW(window_));
  }
}

void AppWindow::move_to(double x, double y) {
  if (window_ != nullptr) gtk_window_move(GTK_WINDOW(window_), static_cast<int>(x), static_cast<int>(y));
}

double AppWindow::scale_factor() const {
  return window_ != nullptr ? std::max(1, gtk_widget_get_scale_factor(window_)) : 1.0;
}

Result<void> AppWindow::start_dragging() {
  if (window_ == nullptr) return fail("window not found");
  if (!last_press_) return fail("no pointer press to move the window with");
  gtk_window_begin_move_drag(GTK_WINDOW(window_), static_cast<gint>(last_press_->button),
                             static_cast<gint>(last_press_->x_root), static_cast<gint>(last_press_->y_root),
                             last_press_->time);
  return {};
}

void AppWindow::set_icon(GdkPixbuf* icon) {
  if (window_ == nullptr) return;
  // X11 drops a window icon larger than one property request (about 256 x 256) without a
  // word, so the window gets the picture in the sizes panels and switchers ask for.
  GList* sizes = nullptr;
  const int width = gdk_pixbuf_get_width(icon), height = gdk_pixbuf_get_height(icon);
  for (int side : {256, 128, 64, 48, 32, 16}) {
    if (side > width || side > height) continue;
    sizes = g_list_append(sizes, gdk_pixbuf_scale_simple(icon, side, side, GDK_INTERP_BILINEAR));
  }
  if (sizes == nullptr) sizes = g_list_append(sizes, g_object_ref(icon));
  gtk_window_set_icon_list(GTK_WINDOW(window_), sizes);
  g_list_free_full(sizes, g_object_unref);
}

void AppWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  guarded([&] {
    auto* window = static_cast<AppWindow*>(self);
    if (event == WEBKIT_LOAD_COMMITTED) {
      // A new document: the old page's listeners are gone with it.
      ++window->document_;
      window->page_ready_ = false;
      window->listeners_.clear();
      const char* uri = webkit_web_view_get_uri(window->view_);
      window->committed_uri_ = uri != nullptr ? uri : "";
      if (window->closing_) window->finish_close();
    } else if (event == WEBKIT_LOAD_FINISHED && !window->closing_) {
      window->page_ready_ = true;
      window->flush_events();
    }
  });
}

gboolean AppWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self) {
  gboolean handled = FALSE;
  guarded([&] {
    auto* window = static_cast<AppWindow*>(self);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      handled = TRUE;
      return;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string_view target = uri != nullptr ? uri : "";
    // Only the application's pages are ever shown, so no other page can reach the commands;
    // the blank page is where a closing window unloads to.
    const bool allowed = window->closing_ ? target == "about:blank" : (is_app_address(target) || target == "about:blank");
    if (!allowed) {
      webkit_policy_decision_ignore(decision);
      handled = TRUE;
    }
  });
  return handled;
}

gboolean AppWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
  auto* window = static_cast<AppWindow*>(self);
  // A refused navigation is reported as cancelled; only real failures are worth a line.
  if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) &&
      !g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    std::fprintf(stderr, "window %s: cannot load %s: %s\n", window->label_.c_str(), uri, error->message);
  }
  return FALSE;
}

void AppWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  auto* window = static_cast<AppWindow*>(self);
  std::fprintf(stderr, "window %s: the page's process ended (%s)\n", window->label_.c_str(),
               reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "over its memory limit");
}

GtkWidget* AppWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean AppWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* window = static_cast<AppWindow*>(self);
  window->minimized_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  window->maximized_ = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  return FALSE;
}

gboolean AppWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* window = static_cast<AppWindow*>(self);
  if (event->type == GDK_BUTTON_PRESS) {
    window->last_press_ = Press{event->button, event->x_root, event->y_root, event->time};
  }
  return FALSE;
}

}  // namespace shell::gtk
