// The page bridge of an AppWindow: the script that gives the page its bridge, the calls it
// posts, and what goes back to it (answers, events, scripts).
#include <cstdio>
#include <string_view>

#include "shell/bridge_script.h"
#include "shell/gtk/app_window.h"
#include "shell/gtk/main_loop.h"
#include "shell/ipc_message.h"

namespace shell::gtk {
namespace {

constexpr std::size_t max_pending_events = 512;

// A page function that could not run leaves its caller waiting: say so where it can be seen.
void report_call_failure(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (error != nullptr) {
    std::fprintf(stderr, "a call into the page failed: %s\n", error->message);
    g_error_free(error);
  }
  if (value != nullptr) g_object_unref(value);
}

}  // namespace

void AppWindow::install_bridge() {
  content_manager_ = webkit_user_content_manager_new();
  const std::string detailed = "script-message-received::" + std::string(ipc_handler_name);
  g_signal_connect(content_manager_, detailed.c_str(), G_CALLBACK(on_script_message), this);
  webkit_user_content_manager_register_script_message_handler(content_manager_,
                                                              std::string(ipc_handler_name).c_str());
  WebKitUserScript* bridge =
      webkit_user_script_new(bridge_script(label_, bridge_key_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_manager_, bridge);
  webkit_user_script_unref(bridge);
}

void AppWindow::run_script(const std::string& script) {
  if (view_ == nullptr || closing_) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void AppWindow::call_function(std::string_view body, GVariant* arguments) {
  // WebKit reads the arguments without taking them: a floating variant left to it is never freed.
  GVariant* owned = g_variant_ref_sink(arguments);
  if (view_ != nullptr && !closing_) {
    webkit_web_view_call_async_javascript_function(view_, body.data(), static_cast<gssize>(body.size()), owned,
                                                   nullptr, nullptr, nullptr, report_call_failure, nullptr);
  }
  g_variant_unref(owned);
}

void AppWindow::send_event(const std::string& event, const Json& payload) {
  if (closing_) return;
  if (!page_ready_) {
    if (pending_events_.size() == max_pending_events) pending_events_.erase(pending_events_.begin());
    pending_events_.emplace_back(event, payload);
    return;
  }
  std::vector<std::uint64_t> ids;
  for (const auto& [id, name] : listeners_) {
    if (name == event) ids.push_back(id);
  }
  if (!ids.empty()) run_script(event_script(event, payload, ids));
}

void AppWindow::flush_events() {
  auto pending = std::move(pending_events_);
  pending_events_.clear();
  for (const auto& [event, payload] : pending) send_event(event, payload);
}

void AppWindow::add_listener(const std::string& event, std::uint64_t id) { listeners_[id] = event; }

void AppWindow::remove_listener(std::uint64_t id) { listeners_.erase(id); }

void AppWindow::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  guarded([&] {
    auto* window = static_cast<AppWindow*>(self);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;  // not from the bridge: there is no call to answer
    gchar* text = jsc_value_to_string(value);
    const std::string_view posted(text);
    // Every frame can post to the handler, but only the bridge of the top frame holds the key.
    // Another frame's message is not a call of this page: answering it would settle the
    // page's own call of the same number.
    std::string message;
    const bool from_bridge = posted.starts_with(window->bridge_key_);
    if (from_bridge) message = posted.substr(window->bridge_key_.size());
    g_free(text);
    if (from_bridge) window->events_.on_message(message);
  });
}

}  // namespace shell::gtk
