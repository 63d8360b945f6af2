/*
 * Passes window operations from the caller's thread to the main loop, holding the window only
 * weakly so that a handle never keeps it alive. Actions are posted and not waited for;
 * is_minimized() alone needs a reply and waits for one. PNG decoding runs on the calling thread,
 * and only the finished picture is posted.
 */
#include "shell/gtk/window_handle.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <future>

#include "shell/gtk/main_loop.h"

namespace shell::gtk {
namespace {

// How long a question to the main loop may go unanswered (a long sync command holds it).
constexpr auto main_loop_answer_limit = std::chrono::seconds(10);

}  // namespace

WindowHandle::WindowHandle(std::string label, std::weak_ptr<AppWindow> window)
    : label_(std::move(label)), window_(std::move(window)) {}

void WindowHandle::on_window(std::function<void(AppWindow&)> action) {
  // The closure copies the weak pointer rather than capturing this, so it may run after the handle
  // is gone.
  post_to_main_loop([window = window_, action = std::move(action)] {
    if (auto alive = window.lock(); alive && alive->alive()) action(*alive);
  });
}

void WindowHandle::show() {
  on_window([](AppWindow& window) { window.state().show(); });
}

void WindowHandle::unminimize() {
  on_window([](AppWindow& window) { window.state().unminimize(); });
}

void WindowHandle::focus() {
  on_window([](AppWindow& window) { window.state().focus(); });
}

std::optional<bool> WindowHandle::is_minimized() {
  // Waiting here for a posted task would block the very loop that has to run it.
  if (on_main_loop_thread()) {
    auto alive = window_.lock();
    if (!alive || !alive->alive()) return std::nullopt;
    return alive->state().is_minimized();
  }
  // Shared, because the caller may give up after the limit while the posted task still has to set
  // its value.
  auto answer = std::make_shared<std::promise<std::optional<bool>>>();
  auto future = answer->get_future();
  post_to_main_loop([window = window_, answer] {
    auto alive = window.lock();
    answer->set_value(alive && alive->alive() ? std::optional<bool>(alive->state().is_minimized()) : std::nullopt);
  });
  if (future.wait_for(main_loop_answer_limit) != std::future_status::ready) return std::nullopt;
  return future.get();
}

Result<void> WindowHandle::set_icon_png(std::span<const std::uint8_t> png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return fail("Cannot decode icon: no PNG loader");
  GError* error = nullptr;
  const bool decoded =
      gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) && gdk_pixbuf_loader_close(loader, &error);
  if (!decoded) {
    std::string reason = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return fail("Cannot decode icon: " + reason);
  }
  GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader);
  // The loader owns the pixbuf, so a reference is taken before the loader is released.
  g_object_ref(icon);
  g_object_unref(loader);
  auto owned = std::shared_ptr<GdkPixbuf>(icon, g_object_unref);
  if (window_.expired()) return fail("window not found");
  on_window([owned](AppWindow& window) { window.state().set_icon(owned.get()); });
  return {};
}

}  // namespace shell::gtk
