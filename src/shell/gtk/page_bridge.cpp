#include "shell/gtk/page_bridge.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "shell/bridge_script.h"
#include "shell/gtk/main_loop.h"
#include "shell/ipc_message.h"
#include "shell/random_secret.h"

namespace shell::gtk {
namespace {

// A page function that could not run leaves its caller waiting: say so where it can be seen.
// Answers whether the function answered false (and not that it failed or answered otherwise).
bool finish_call(GObject* view, GAsyncResult* result) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (error != nullptr) {
    std::fprintf(stderr, "a call into the page failed: %s\n", error->message);
    g_error_free(error);
  }
  const bool answered_false = value != nullptr && jsc_value_is_boolean(value) && !jsc_value_to_boolean(value);
  if (value != nullptr) g_object_unref(value);
  return answered_false;
}

void report_call(GObject* view, GAsyncResult* result, gpointer) { finish_call(view, result); }

// The same, then the call's `done` (a std::function<void(bool)> of its own), told whether the
// function did not answer false.
void report_call_then_done(GObject* view, GAsyncResult* result, gpointer data) {
  guarded([&] {
    std::unique_ptr<std::function<void(bool)>> done(static_cast<std::function<void(bool)>*>(data));
    (*done)(!finish_call(view, result));
  });
}

// Calls the page's function `source` with `value`, answering what it returns.
JSCValue* call_with(JSCValue* value, const char* source, unsigned argument) {
  JSCValue* function = jsc_context_evaluate(jsc_value_get_context(value), source, -1);
  JSCValue* returned = jsc_value_function_call(function, JSC_TYPE_VALUE, value, G_TYPE_UINT, argument, G_TYPE_NONE);
  g_object_unref(function);
  return returned;
}

// The length of the string `value` in UTF-16 units, read without copying it.
std::size_t string_length(JSCValue* value) {
  JSCValue* length = call_with(value, "(function (text) { return text.length; })", 0);
  const double units = jsc_value_is_number(length) ? jsc_value_to_double(length) : 0;
  g_object_unref(length);
  return static_cast<std::size_t>(units);
}

// The first `units` UTF-16 units of the string `value` as UTF-8 (g_free it).
gchar* string_head(JSCValue* value, std::size_t units) {
  JSCValue* head =
      call_with(value, "(function (text, units) { return text.slice(0, units); })", static_cast<unsigned>(units));
  gchar* text = jsc_value_to_string(head);
  g_object_unref(head);
  return text;
}

}  // namespace

PageBridge::PageBridge(const WindowWidgets& widgets, const WindowClose& close, const std::string& label,
                       std::function<void(const PostedMessage& message)> on_message)
    : widgets_(widgets),
      close_(close),
      key_(random_secret()),
      on_message_(std::move(on_message)),
      events_([this](const std::string& script) { run_script(script); }),
      pieces_([this](GVariant* arguments, std::function<void(bool)> done) {
        call_function(answer_function_body, arguments, std::move(done));
      }) {
  WebKitUserContentManager* content_manager = widgets_.content_manager();
  const std::string detailed = "script-message-received::" + std::string(ipc_handler_name);
  g_signal_connect(content_manager, detailed.c_str(), G_CALLBACK(on_script_message), this);
  webkit_user_content_manager_register_script_message_handler(content_manager, std::string(ipc_handler_name).c_str());
  WebKitUserScript* bridge =
      webkit_user_script_new(bridge_script(label, key_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_manager, bridge);
  webkit_user_script_unref(bridge);
}

PageBridge::~PageBridge() { widgets_.disconnect(this); }

void PageBridge::run_script(const std::string& script) {
  if (widgets_.view() == nullptr || close_.closing()) return;
  webkit_web_view_evaluate_javascript(widgets_.view(), script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void PageBridge::call_function(std::string_view body, GVariant* arguments) {
  // WebKit reads the arguments without taking them: a floating variant left to it is never freed.
  GVariant* owned = g_variant_ref_sink(arguments);
  if (widgets_.view() != nullptr && !close_.closing()) {
    webkit_web_view_call_async_javascript_function(widgets_.view(), body.data(), static_cast<gssize>(body.size()),
                                                   owned, nullptr, nullptr, nullptr, report_call, nullptr);
  }
  g_variant_unref(owned);
}

void PageBridge::call_function(std::string_view body, GVariant* arguments, std::function<void(bool)> done) {
  GVariant* owned = g_variant_ref_sink(arguments);
  if (widgets_.view() != nullptr && !close_.closing()) {
    webkit_web_view_call_async_javascript_function(widgets_.view(), body.data(), static_cast<gssize>(body.size()),
                                                   owned, nullptr, nullptr, nullptr, report_call_then_done,
                                                   new std::function<void(bool)>(std::move(done)));
  } else {
    done(false);
  }
  g_variant_unref(owned);
}

void PageBridge::answer_in_pieces(std::vector<GVariant*> pieces, std::function<void()> after) {
  pieces_.push(std::move(pieces), std::move(after));
}

void PageBridge::send_event(const std::string& event, const Json& payload) {
  if (!close_.closing()) events_.send(event, payload);
}

void PageBridge::add_listener(const std::string& event, std::uint64_t id) { events_.add_listener(event, id); }

void PageBridge::remove_listener(std::uint64_t id) { events_.remove_listener(id); }

void PageBridge::document_committed() {
  // A new document: the old page's listeners are gone with it.
  ++document_;
  pieces_.clear();
  events_.document_committed();
}

void PageBridge::document_loaded() {
  if (!close_.closing()) events_.document_loaded();
}

void PageBridge::window_destroyed() {
  pieces_.clear();
  widgets_.disconnect(this);
}

void PageBridge::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  guarded([&] {
    auto* bridge = static_cast<PageBridge*>(self);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;  // not from the bridge: there is no call to answer
    // A message too large to read is measured and only its head taken, never copied whole.
    const std::size_t size = string_length(value);
    const std::size_t read = size > max_message_size ? bridge->key_.size() + oversized_message_head : size;
    gchar* text = read < size ? string_head(value, read) : jsc_value_to_string(value);
    const std::string_view posted(text);
    // Every frame can post to the handler, but only the bridge of the top frame holds the key.
    // Another frame's message is not a call of this page: answering it would settle the
    // page's own call of the same number.
    PostedMessage message;
    const bool from_bridge = posted.starts_with(bridge->key_);
    if (from_bridge) message = {std::string(posted.substr(bridge->key_.size())), size - bridge->key_.size()};
    g_free(text);
    if (from_bridge) bridge->on_message_(message);
  });
}

}  // namespace shell::gtk
