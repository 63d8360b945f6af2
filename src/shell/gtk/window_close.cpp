// How an AppWindow closes: the page is asked first, then unloads (its handlers may still post
// calls, which are answered), and only then does the window go.
#include "shell/gtk/app_window.h"
#include "shell/gtk/main_loop.h"

namespace shell::gtk {
namespace {

constexpr guint close_grace_seconds = 3;  // a page that never finishes unloading is closed anyway

}  // namespace

void AppWindow::request_close() {
  if (view_ == nullptr || closing_) return;
  // Asks the page first (beforeunload); WebKit answers with "close" when it agrees.
  webkit_web_view_try_close(view_);
}

void AppWindow::finish_close() {
  if (window_ != nullptr) gtk_widget_destroy(window_);
}

void AppWindow::on_view_close(WebKitWebView*, gpointer self) {
  guarded([&] {
    auto* window = static_cast<AppWindow*>(self);
    if (window->closing_) return;
    // Navigating away runs the page's unload handlers; the blank page's commit comes after
    // every message those handlers posted, so the window is destroyed only then.
    window->closing_ = true;
    window->page_ready_ = false;
    gtk_widget_hide(window->window_);
    webkit_web_view_load_uri(window->view_, "about:blank");
    window->close_timeout_ = g_timeout_add_seconds(
        close_grace_seconds,
        [](gpointer data) -> gboolean {
          guarded([&] {
            auto* closing = static_cast<AppWindow*>(data);
            closing->close_timeout_ = 0;
            closing->finish_close();
          });
          return G_SOURCE_REMOVE;
        },
        window);
  });
}

gboolean AppWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
  guarded([&] { static_cast<AppWindow*>(self)->request_close(); });
  return TRUE;
}

void AppWindow::on_destroy(GtkWidget*, gpointer self) {
  guarded([&] {
    auto* window = static_cast<AppWindow*>(self);
    if (window->close_timeout_ != 0) {
      g_source_remove(window->close_timeout_);
      window->close_timeout_ = 0;
    }
    // The content manager can outlive the window; the view cannot call back any more: it goes
    // with the window, and disposing of it drops every handler connected to it.
    g_signal_handlers_disconnect_by_data(window->content_manager_, window);
    window->window_ = nullptr;
    window->view_ = nullptr;
    window->events_.on_destroyed();
  });
}

}  // namespace shell::gtk
