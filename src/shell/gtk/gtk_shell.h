// The application shell on GTK 3 + WebKitGTK: the windows from the context and those pages open,
// events to all of them, and the main loop it owns. It puts together the schemes, the routing of
// the page's calls, the single-instance hand-over and automation, each in a file of its own.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "context/app_context.h"
#include "shell/gtk/app_window.h"
#include "shell/gtk/call_routing.h"
#include "shell/gtk/media_server.h"
#include "shell/gtk/window_handle.h"
#include "shell/shell.h"
#include "shell/single_instance.h"

namespace shell::gtk {

// What the program plugs into the shell.
struct ShellHooks {
  // Runs the program's own commands (all but the shell's "plugin:" ones).
  CommandHandler dispatch;
  // A later launch handed its arguments over; runs on the main thread.
  std::function<void(Handover)> on_second_instance;
  // Runs once on the main thread after the context's windows were opened.
  std::function<void(Shell&)> setup;
};

struct ShellOptions {
  bool automation = false;  // let WebKitWebDriver drive the windows
};

class GtkShell final : public Shell {
 public:
  explicit GtkShell(ShellOptions options);
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;
  ~GtkShell() override;

  // Hands `argv` over to a running instance and answers 0 at once (1 when that instance did
  // not answer), or opens the context's windows and runs the main loop until the last window
  // has closed (answers 0). Fails with a description when the display or a window cannot be
  // set up. Main thread, once.
  Result<int> run(context::AppContext context, const std::vector<std::string>& argv, ShellHooks hooks);

  void emit_to_all(const std::string& event, const Json& payload) override;
  std::shared_ptr<Window> find_window(const std::string& label) override;
  void post_to_main(std::function<void()> task) override;

  // Main thread only: the live window labelled `label`, or null.
  AppWindow* window_named(const std::string& label);
  // Main thread only: opens a window from `spec`; fails when its label is taken or invalid.
  Result<void> open_window(const context::WindowSpec& spec);
  // Main thread only: whether `view` is that of one of our live windows showing the app origin.
  bool view_shows_app_origin(WebKitWebView* view) const;

 private:
  Result<void> start_display();
  void forget_window(const std::string& label);

  ShellOptions options_;
  std::unique_ptr<context::AppContext> context_;
  ShellHooks hooks_;
  WebKitWebContext* web_context_ = nullptr;
  std::unique_ptr<MediaServer> media_server_;
  std::map<std::string, std::shared_ptr<AppWindow>> windows_;  // main thread only
  std::mutex handles_mutex_;
  std::map<std::string, std::shared_ptr<WindowHandle>> handles_;
  std::unique_ptr<InstanceServer> instance_server_;  // last: stops before the rest goes
};

}  // namespace shell::gtk
