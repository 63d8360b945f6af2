/*
 * Applies a window spec to the GTK widgets and carries out later requests to change how the window
 * shows. The constructor sets up everything that can be set before showing and keeps four flags
 * for open(), which does the first showing. The minimized and maximized flags change only when GTK
 * reports a new state, not when a change is requested. Setup and open() need a live window; the
 * later operations do nothing once it is destroyed.
 */
#include "shell/gtk/window_state.h"

#include <webkit2/webkit2.h>

#include <algorithm>

namespace shell::gtk {
namespace {

// Scales channels so that 255 becomes 1.0 and 51 becomes 0.2; the divisor is a double to avoid
// integer division.
GdkRGBA to_gdk(const context::Rgba& colour) {
  return GdkRGBA{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0};
}

}  // namespace

WindowState::WindowState(const WindowWidgets& widgets, const WindowClose& close, const context::WindowSpec& spec)
    : widgets_(widgets), close_(close) {
  g_signal_connect(widgets_.window(), "window-state-event", G_CALLBACK(on_window_state), this);
  apply_spec(spec);
}

WindowState::~WindowState() { widgets_.disconnect(this); }

void WindowState::apply_spec(const context::WindowSpec& spec) {
  GtkWindow* window = GTK_WINDOW(widgets_.window());
  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_decorated(window, spec.decorations ? TRUE : FALSE);
  gtk_window_set_resizable(window, spec.resizable ? TRUE : FALSE);
  gtk_window_set_deletable(window, spec.closable ? TRUE : FALSE);
  gtk_window_set_default_size(window, static_cast<int>(spec.width), static_cast<int>(spec.height));
  // A fixed-size window takes its content's request, and the view's own is larger than a pill.
  if (!spec.resizable) {
    gtk_widget_set_size_request(GTK_WIDGET(widgets_.view()), static_cast<int>(spec.width),
                                static_cast<int>(spec.height));
  }

  GdkGeometry limits{};
  int hints = 0;
  // One hint covers both axes, so an unset side needs a harmless value: a minimum width of 400
  // alone gives 400 x 0.
  if (spec.min_width || spec.min_height) {
    limits.min_width = static_cast<int>(spec.min_width.value_or(0));
    limits.min_height = static_cast<int>(spec.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (spec.max_width || spec.max_height) {
    // An unset maximum becomes 32767, in effect no limit on that axis.
    limits.max_width = static_cast<int>(spec.max_width.value_or(G_MAXSHORT));
    limits.max_height = static_cast<int>(spec.max_height.value_or(G_MAXSHORT));
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) gtk_window_set_geometry_hints(window, nullptr, &limits, static_cast<GdkWindowHints>(hints));

  // A position counts only when both coordinates are given; with x alone, the window is centred if
  // the spec asks for it.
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
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widgets_.window()))) {
      gtk_widget_set_visual(widgets_.window(), rgba);
    }
    // Keeps GTK from painting the theme's background behind the clear view.
    gtk_widget_set_app_paintable(widgets_.window(), TRUE);
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(widgets_.view(), &clear);
  } else if (spec.background_color) {
    GdkRGBA colour = to_gdk(*spec.background_color);
    webkit_web_view_set_background_color(widgets_.view(), &colour);
  }

  visible_on_open_ = spec.visible;
  focus_on_open_ = spec.focus && spec.focusable;
  maximized_on_open_ = spec.maximized;
  fullscreen_on_open_ = spec.fullscreen;
}

void WindowState::open() {
  // Requested before the window is shown, so that it first appears in that state.
  if (maximized_on_open_) gtk_window_maximize(GTK_WINDOW(widgets_.window()));
  if (fullscreen_on_open_) gtk_window_fullscreen(GTK_WINDOW(widgets_.window()));
  if (visible_on_open_) {
    gtk_widget_show_all(widgets_.window());
    if (focus_on_open_) gtk_window_present(GTK_WINDOW(widgets_.window()));
  } else {
    // Marks only the view as visible; nothing reaches the screen until the toplevel itself is
    // shown.
    gtk_widget_show(GTK_WIDGET(widgets_.view()));
  }
}

void WindowState::show() {
  // Closing hides the window while the page unloads, and showing it now would bring it back.
  if (widgets_.window() != nullptr && !close_.closing()) gtk_widget_show_all(widgets_.window());
}

void WindowState::hide() {
  if (widgets_.window() != nullptr) gtk_widget_hide(widgets_.window());
}

void WindowState::focus() {
  if (widgets_.window() != nullptr && !close_.closing()) gtk_window_present(GTK_WINDOW(widgets_.window()));
}

void WindowState::minimize() {
  if (widgets_.window() != nullptr) gtk_window_iconify(GTK_WINDOW(widgets_.window()));
}

void WindowState::unminimize() {
  if (widgets_.window() != nullptr) gtk_window_deiconify(GTK_WINDOW(widgets_.window()));
}

void WindowState::toggle_maximize() {
  if (widgets_.window() == nullptr) return;
  // Follows the last reported state, so a window the user maximized is restored too.
  if (maximized_) {
    gtk_window_unmaximize(GTK_WINDOW(widgets_.window()));
  } else {
    gtk_window_maximize(GTK_WINDOW(widgets_.window()));
  }
}

void WindowState::move_to(double x, double y) {
  if (widgets_.window() == nullptr) return;
  gtk_window_move(GTK_WINDOW(widgets_.window()), static_cast<int>(x), static_cast<int>(y));
}

double WindowState::scale_factor() const {
  // Falls back to 1.0 once the window is gone, so callers can still divide by it.
  return widgets_.window() != nullptr ? std::max(1, gtk_widget_get_scale_factor(widgets_.window())) : 1.0;
}

void WindowState::set_icon(GdkPixbuf* icon) {
  if (widgets_.window() == nullptr) return;
  // X11 drops a window icon larger than one property request (about 256 x 256) without a
  // word, so the window gets the picture in the sizes panels and switchers ask for.
  GList* sizes = nullptr;
  const int width = gdk_pixbuf_get_width(icon), height = gdk_pixbuf_get_height(icon);
  for (int side : {256, 128, 64, 48, 32, 16}) {
    // Never scales up: a 100 x 100 icon yields 64, 48, 32 and 16.
    if (side > width || side > height) continue;
    sizes = g_list_append(sizes, gdk_pixbuf_scale_simple(icon, side, side, GDK_INTERP_BILINEAR));
  }
  // An icon under 16 pixels on a side is used as it is; the added reference balances the unref
  // below, leaving the caller's own intact.
  if (sizes == nullptr) sizes = g_list_append(sizes, g_object_ref(icon));
  gtk_window_set_icon_list(GTK_WINDOW(widgets_.window()), sizes);
  // GTK holds its own references to the icons, so the list and ours can go.
  g_list_free_full(sizes, g_object_unref);
}

gboolean WindowState::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* state = static_cast<WindowState*>(self);
  // The event carries the whole new state, so both flags are recomputed each time.
  state->minimized_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  state->maximized_ = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  return FALSE;
}

}  // namespace shell::gtk
