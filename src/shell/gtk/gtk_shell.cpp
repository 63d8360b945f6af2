/*
 * Carries the program from launch to exit: it settles the single-instance question, opens the
 * display, prepares the web context, opens the windows and runs the GTK loop until none is left.
 * The windows sit in a map for the main thread, while a second map of handles, guarded by a mutex,
 * lets other threads find them. Events and tasks reach the windows through the main loop. A
 * destroyed window is removed by a posted task, and removing the last one ends the loop.
 */
#include "shell/gtk/gtk_shell.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "shell/app_origin.h"
#include "shell/gtk/app_scheme.h"
#include "shell/gtk/asset_scheme.h"
#include "shell/gtk/automation.h"
#include "shell/gtk/call_routing.h"
#include "shell/gtk/instance_handover.h"
#include "shell/gtk/main_loop.h"
#include "shell/gtk/plugin_commands.h"
#include "shell/plugin_arguments.h"

namespace shell::gtk {

GtkShell::GtkShell(ShellOptions options) : options_(options) {}

// The hand-over server goes first because its callback uses this object. The windows go before the
// shell gives up its reference to the web context their views were made with.
GtkShell::~GtkShell() {
  instance_server_.reset();
  windows_.clear();
  if (web_context_ != nullptr) g_object_unref(web_context_);
}

Result<int> GtkShell::run(context::AppContext context, const std::vector<std::string>& argv, ShellHooks hooks) {
  context_ = std::make_unique<context::AppContext>(std::move(context));
  hooks_ = std::move(hooks);

  // The hand-over comes first: a later launch must end before it opens anything.
  auto instance = start_single_instance(*context_, argv, [this](Handover handover) {
    if (hooks_.on_second_instance) hooks_.on_second_instance(std::move(handover));
  });
  if (instance.exit_code) return *instance.exit_code;
  instance_server_ = std::move(instance.server);

  if (auto started = start_display(); !started) return fail(started.error());
  for (const context::WindowSpec& spec : context_->windows) {
    if (!spec.create) continue;
    if (auto opened = open_window(spec); !opened) return fail(opened.error());
  }
  if (hooks_.setup) hooks_.setup(*this);
  // Checked after `setup`, which may open windows of its own. With none open the loop would not
  // end, since quitting is tied to forgetting the last window.
  if (!windows_.empty()) gtk_main();
  return 0;
}

Result<void> GtkShell::start_display() {
  // Window positions, keep-above and screen coordinates need X11; Wayland refuses them.
  gdk_set_allowed_backends("x11");
  // Set before GTK starts, because it derives the X11 window class from the program name.
  g_set_prgname(context_->package_name.empty() ? "zemrath-tovimark" : context_->package_name.c_str());
  g_set_application_name(context_->product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    return fail(std::string("cannot open the X11 display ") + (display != nullptr ? display : "(DISPLAY not set)"));
  }

  web_context_ = webkit_web_context_new();
  register_app_scheme(web_context_, *context_);
  // The media player reads only http(s) and files: videos stream from a loopback server.
  if (auto media = MediaServer::start(); media) {
    media_server_ = std::move(*media);
  } else {
    // Not fatal: the media base stays empty, so the asset scheme answers 404 for it but still
    // serves files itself.
    std::fprintf(stderr, "videos cannot be streamed: %s\n", media.error().text.c_str());
  }
  register_asset_scheme(
      web_context_, [this](WebKitWebView* view) { return view_shows_app_origin(view); },
      media_server_ ? media_server_->base() : std::string());

  if (options_.automation) {
    // A session drives the program's own first window.
    allow_automation(web_context_, context_->product_name, context_->version, [this]() -> WebKitWebView* {
      AppWindow* window = window_named("main");
      // Without a window named "main", the map's order decides, which is by label and not by
      // opening time: "about" comes before "help".
      if (window == nullptr && !windows_.empty()) window = windows_.begin()->second.get();
      return window != nullptr ? window->view() : nullptr;
    });
  }
  return {};
}

Result<void> GtkShell::open_window(const context::WindowSpec& spec) {
  if (spec.label.empty()) return fail("a window needs a label");
  if (!is_name_text(spec.label))
    return fail("a window label holds only letters, digits and - / : _, not `" + spec.label + "`");
  // A destroyed window keeps its label until its posted removal has run, so opening the same label
  // right after closing it can still fail here.
  if (windows_.contains(spec.label)) return fail("a window with label `" + spec.label + "` already exists");

  // Command bodies on other threads may hold the window last (through its handle).
  auto window = share_from_main_thread(
      std::make_unique<AppWindow>(spec, page_uri_of(spec.url), web_context_, options_.automation));
  // The message handler is stored inside the window, so a shared pointer in it would make the
  // window keep itself alive. The weak one is locked for each message, which holds the window
  // while the call is routed.
  std::weak_ptr<AppWindow> weak = window;
  auto handle = std::make_shared<WindowHandle>(spec.label, weak);
  // The window calls back only on the main thread and never after it is destroyed.
  window->set_events(WindowEvents{
      .on_message =
          [this, weak, handle](const PostedMessage& message) {
            if (auto caller = weak.lock()) route_page_call(*this, hooks_.dispatch, caller, handle, message);
          },
      .on_destroyed = [this, label = spec.label] { post_to_main_loop([this, label] { forget_window(label); }); },
  });
  // The window is entered in both maps before it loads, because asset requests from its page are
  // refused unless its view is found here.
  windows_[spec.label] = window;
  {
    std::lock_guard lock(handles_mutex_);
    handles_[spec.label] = std::move(handle);
  }
  window->open();
  return {};
}

void GtkShell::forget_window(const std::string& label) {
  auto found = windows_.find(label);
  // The task runs some time after the window was destroyed, so it looks the label up afresh and
  // leaves a live window alone.
  if (found == windows_.end() || found->second->alive()) return;
  windows_.erase(found);
  {
    std::lock_guard lock(handles_mutex_);
    handles_.erase(label);
  }
  if (windows_.empty()) gtk_main_quit();
}

AppWindow* GtkShell::window_named(const std::string& label) {
  auto found = windows_.find(label);
  return found != windows_.end() && found->second->alive() ? found->second.get() : nullptr;
}

// Finds the window by comparing view pointers. A view that belongs to none of the live windows
// gets false, and so the asset scheme refuses it.
bool GtkShell::view_shows_app_origin(WebKitWebView* view) const {
  for (const auto& [label, window] : windows_) {
    if (window->alive() && window->view() == view) return window->navigation().shows_app_origin();
  }
  return false;
}

void GtkShell::emit_to_all(const std::string& event, const Json& payload) {
  // Event and payload are copied because the task outlives this call. The windows are looked up
  // when it runs, so one opened in the meantime gets the event too.
  post_to_main_loop([this, event, payload] {
    for (auto& [label, window] : windows_) {
      if (window->alive()) window->bridge().send_event(event, payload);
    }
  });
}

// The caller shares ownership of the handle, so it stays valid after the window is forgotten. The
// handle refers to the window weakly and does not keep it open.
std::shared_ptr<Window> GtkShell::find_window(const std::string& label) {
  std::lock_guard lock(handles_mutex_);
  auto found = handles_.find(label);
  return found == handles_.end() ? nullptr : found->second;
}

void GtkShell::post_to_main(std::function<void()> task) { post_to_main_loop(std::move(task)); }

}  // namespace shell::gtk
