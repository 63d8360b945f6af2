// One window of the program: a GtkWindow holding one WebKitWebView, made from a WindowSpec.
// Every method runs on the main thread. The page bridge is in page_bridge.cpp, the close
// protocol in window_close.cpp.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "context/window_spec.h"

namespace shell::gtk {

// What a window tells its owner.
struct WindowEvents {
  std::function<void(const std::string& message)> on_message;  // a call posted by the page
  std::function<void()> on_destroyed;                           // the window is gone
};

class AppWindow {
 public:
  // Builds the window and its view from `spec` (not shown yet); `page_uri` is the address to load.
  AppWindow(const context::WindowSpec& spec, std::string page_uri, WebKitWebContext* web_context,
            bool controlled_by_automation);
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;
  ~AppWindow();

  // Where the window reports to; set before `open`.
  void set_events(WindowEvents events) { events_ = std::move(events); }
  // Shows the window as its spec asks and starts loading the page.
  void open();

  const std::string& label() const { return label_; }
  WebKitWebView* view() const { return view_; }
  bool alive() const { return window_ != nullptr; }
  // True when the document shown is one of the application's own (while a navigation is under
  // way, that is still the old document, whose unload handlers may be calling).
  bool shows_app_origin() const;

  // Runs `script` in the page (answers go out at once: the caller's page exists).
  void run_script(const std::string& script);
  // Calls the function `body` in the page with the named `arguments` (a floating a{sv}
  // variant, taken); like `run_script`, nothing is awaited.
  void call_function(std::string_view body, GVariant* arguments);
  // Counts the documents the view has shown; an answer is for the document that asked.
  std::uint64_t document() const { return document_; }
  // Delivers an event to the page's listeners of `event`, or keeps it until the page has loaded.
  void send_event(const std::string& event, const Json& payload);
  void add_listener(const std::string& event, std::uint64_t id);
  void remove_listener(std::uint64_t id);

  void show();
  void hide();
  void focus();
  void minimize();
  void unminimize();
  bool is_minimized() const { return minimized_; }
  bool is_maximized() const { return maximized_; }
  void toggle_maximize();
  // Moves the window's top-left corner to (x, y) in logical screen coordinates.
  void move_to(double x, double y);
  // Physical pixels per logical pixel of the window's monitor.
  double scale_factor() const;
  // Moves the window with the pointer from the press that is under way.
  Result<void> start_dragging();
  void set_icon(GdkPixbuf* icon);
  // Lets the page run its unload handlers, then destroys the window.
  void request_close();

 private:
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);
  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);

  // Makes the content manager that gives each document of the view its bridge.
  void install_bridge();
  void apply_spec(const context::WindowSpec& spec);
  void flush_events();
  void finish_close();

  std::string label_;
  std::string page_uri_;
  std::string bridge_key_;  // what the bridge puts before each message it posts
  std::string committed_uri_;  // address of the document on show; the view's own changes at a load's start
  WindowEvents events_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_manager_ = nullptr;
  bool visible_on_open_ = true, focus_on_open_ = true, maximized_on_open_ = false, fullscreen_on_open_ = false;
  std::uint64_t document_ = 0;
  bool page_ready_ = false;
  bool closing_ = false;
  bool minimized_ = false, maximized_ = false;
  std::vector<std::pair<std::string, Json>> pending_events_;
  std::map<std::uint64_t, std::string> listeners_;  // listener id → event name
  struct Press {
    guint button = 0;
    double x_root = 0, y_root = 0;
    guint32 time = 0;
  };
  std::optional<Press> last_press_;
  guint close_timeout_ = 0;
};

}  // namespace shell::gtk
