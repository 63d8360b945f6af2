/*
 * Ties the parts of one window together and passes on what WebKit and GTK report. A committed
 * document is announced to the bridge, the navigation and the close part in that order, a finished
 * one to the bridge alone. When GTK destroys the window, the parts hear of it while the widgets
 * are still on record, then the widgets are forgotten and the owner is told last.
 */
#include "shell/gtk/app_window.h"

#include <utility>
#include <vector>

#include "shell/gtk/external_drop.h"
#include "shell/gtk/main_loop.h"

namespace shell::gtk {

// The message lambda looks up `events_` when a message arrives, so handlers given through
// `set_events` after construction still take effect.
AppWindow::AppWindow(const context::WindowSpec& spec, std::string page_uri, WebKitWebContext* web_context,
                     bool controlled_by_automation)
    : label_(spec.label),
      page_uri_(std::move(page_uri)),
      widgets_(web_context, controlled_by_automation),
      close_(widgets_),
      bridge_(widgets_, close_, label_, [this](const PostedMessage& message) { events_.on_message(message); }),
      navigation_(widgets_, close_, label_),
      dragging_(widgets_, !spec.decorations && spec.resizable),
      state_(widgets_, close_, spec) {
  if (spec.drag_drop_enabled) {
    // Reported as an event only: no page acts on files from other programs.
    take_external_drops(widgets_.view(), [this](std::vector<std::string> paths, double x, double y) {
      bridge_.send_event("drag-drop", Json{{"paths", std::move(paths)}, {"position", Json{{"x", x}, {"y", y}}}});
    });
  }
  g_signal_connect(widgets_.view(), "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(widgets_.window(), "destroy", G_CALLBACK(on_destroy), this);
}

// The signals above were connected with a bare `this`, so the widgets are told to let go of it
// before any member is destroyed.
AppWindow::~AppWindow() {
  // The parts let go of the widgets as they go; the widgets go last and destroy the window.
  widgets_.disconnect(this);
}

void AppWindow::open() {
  webkit_web_view_load_uri(widgets_.view(), page_uri_.c_str());
  state_.open();
}

void AppWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  guarded([&] {
    auto* window = static_cast<AppWindow*>(self);
    if (event == WEBKIT_LOAD_COMMITTED) {
      window->bridge_.document_committed();
      window->navigation_.document_committed();
      // Last: a closing window goes here.
      window->close_.document_committed();
    } else if (event == WEBKIT_LOAD_FINISHED) {
      window->bridge_.document_loaded();
    }
  });
}

void AppWindow::on_destroy(GtkWidget*, gpointer self) {
  guarded([&] {
    auto* window = static_cast<AppWindow*>(self);
    window->close_.window_destroyed();
    window->bridge_.window_destroyed();
    window->widgets_.forget_destroyed();
    // The owner may drop this window in response. GtkShell posts the removal to the main loop, so
    // the object outlives this handler.
    window->events_.on_destroyed();
  });
}

}  // namespace shell::gtk
