// The page bridge of a window: the script that gives each of its documents `window.__shell`,
// the calls the page posts through it, and what goes back (scripts, function calls, events).
// Nothing goes to a page that is closing. Main thread.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "shell/gtk/answer_feed.h"
#include "shell/gtk/window_close.h"
#include "shell/gtk/window_widgets.h"
#include "shell/ipc_message.h"
#include "shell/page_events.h"

namespace shell::gtk {

class PageBridge {
 public:
  // Gives the pages of `widgets`' view the bridge of the window `label`; `on_message` gets each
  // call that bridge posts.
  PageBridge(const WindowWidgets& widgets, const WindowClose& close, const std::string& label,
             std::function<void(const PostedMessage& message)> on_message);
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;
  ~PageBridge();

  // Runs `script` in the page (answers go out at once: the caller's page exists).
  void run_script(const std::string& script);
  // Calls the function `body` in the page with the named `arguments` (a floating a{sv}
  // variant, taken); like `run_script`, nothing is awaited.
  void call_function(std::string_view body, GVariant* arguments);
  // The same, and `done` once the page has run it or could not, told whether the function did
  // not answer false; a page that is closing calls nothing, and `done(false)` runs at once.
  void call_function(std::string_view body, GVariant* arguments, std::function<void(bool)> done);
  // Calls the page's answer function with each of `pieces` in order (floating variants, taken),
  // paced by the page (answer_feed.h); `after` runs once the page has had the last.
  void answer_in_pieces(std::vector<GVariant*> pieces, std::function<void()> after);
  // Counts the documents the view has shown; an answer is for the document that asked.
  std::uint64_t document() const { return document_; }
  // Delivers an event to the page's listeners of `event`, or keeps it until the page has loaded.
  void send_event(const std::string& event, const Json& payload);
  void add_listener(const std::string& event, std::uint64_t id);
  void remove_listener(std::uint64_t id);

  // The view committed a new document, or finished loading it.
  void document_committed();
  void document_loaded();
  // GTK destroyed the window: the content manager, which outlives it, calls back no more.
  void window_destroyed();

 private:
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);

  const WindowWidgets& widgets_;
  const WindowClose& close_;
  std::string key_;  // what the bridge puts before each message it posts
  std::function<void(const PostedMessage&)> on_message_;
  std::uint64_t document_ = 0;
  PageEvents events_;
  AnswerFeed pieces_;
};

}  // namespace shell::gtk
