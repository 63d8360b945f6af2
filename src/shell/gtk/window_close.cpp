#include "shell/gtk/window_close.h"

#include "shell/gtk/main_loop.h"

namespace shell::gtk {
namespace {

constexpr guint close_grace_seconds = 3;  // a page that never finishes unloading is closed anyway

}  // namespace

WindowClose::WindowClose(const WindowWidgets& widgets) : widgets_(widgets) {
  g_signal_connect(widgets_.view(), "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(widgets_.window(), "delete-event", G_CALLBACK(on_delete_event), this);
}

WindowClose::~WindowClose() {
  stop_grace_timeout();
  widgets_.disconnect(this);
}

void WindowClose::request() {
  if (widgets_.view() == nullptr || closing_) return;
  // Asks the page first (beforeunload); WebKit answers with "close" when it agrees.
  webkit_web_view_try_close(widgets_.view());
}

void WindowClose::document_committed() {
  if (closing_) destroy_window();
}

void WindowClose::window_destroyed() { stop_grace_timeout(); }

void WindowClose::destroy_window() {
  if (widgets_.window() != nullptr) gtk_widget_destroy(widgets_.window());
}

void WindowClose::stop_grace_timeout() {
  if (grace_timeout_ != 0) {
    g_source_remove(grace_timeout_);
    grace_timeout_ = 0;
  }
}

void WindowClose::on_view_close(WebKitWebView*, gpointer self) {
  guarded([&] {
    auto* close = static_cast<WindowClose*>(self);
    if (close->closing_) return;
    // Navigating away runs the page's unload handlers; the blank page's commit comes after
    // every message those handlers posted, so the window is destroyed only then.
    close->closing_ = true;
    gtk_widget_hide(close->widgets_.window());
    webkit_web_view_load_uri(close->widgets_.view(), "about:blank");
    close->grace_timeout_ = g_timeout_add_seconds(
        close_grace_seconds,
        [](gpointer data) -> gboolean {
          guarded([&] {
            auto* late = static_cast<WindowClose*>(data);
            late->grace_timeout_ = 0;
            late->destroy_window();
          });
          return G_SOURCE_REMOVE;
        },
        close);
  });
}

gboolean WindowClose::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
  guarded([&] { static_cast<WindowClose*>(self)->request(); });
  return TRUE;
}

}  // namespace shell::gtk
