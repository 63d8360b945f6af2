// Watching one folder for the page: the file-system plug-in's watch and unwatch, and closing a
// watch as a resource. A window's watches live on its web view and end with its page.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "shell/folder_watcher.h"
#include "shell/gtk/main_loop.h"
#include "shell/gtk/plugin_commands.h"
#include "shell/ipc_message.h"
#include "shell/watch_request.h"

namespace shell::gtk {
namespace {

// The open watches of one web view, numbered by resource id. Main thread only.
class WindowWatches {
 public:
  // The watches of `view`, set up on first use; they end when its next page commits or it goes.
  static WindowWatches& of(WebKitWebView* view) {
    if (auto* found = find(view)) return *found;
    auto* watches = new WindowWatches();
    g_object_set_data_full(G_OBJECT(view), data_key, watches,
                           [](gpointer data) { delete static_cast<WindowWatches*>(data); });
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), watches);
    g_signal_connect(view, "destroy", G_CALLBACK(on_destroy), watches);
    return *watches;
  }

  static WindowWatches* find(WebKitWebView* view) {
    if (view == nullptr) return nullptr;
    return static_cast<WindowWatches*>(g_object_get_data(G_OBJECT(view), data_key));
  }

  // Ids are never reused in a view, so that a notice queued for a closed watch finds nothing.
  std::uint64_t reserve_id() { return next_id_++; }
  void add(std::uint64_t id, std::unique_ptr<FolderWatcher> watcher) { open_[id] = std::move(watcher); }
  bool is_open(std::uint64_t id) const { return open_.contains(id); }
  bool close(std::uint64_t id) { return open_.erase(id) > 0; }
  void close_all() { open_.clear(); }

 private:
  static constexpr const char* data_key = "fm-folder-watches";

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    guarded([&] {
      if (event == WEBKIT_LOAD_COMMITTED) static_cast<WindowWatches*>(self)->close_all();
    });
  }
  static void on_destroy(GtkWidget*, gpointer self) {
    guarded([&] { static_cast<WindowWatches*>(self)->close_all(); });
  }

  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, std::unique_ptr<FolderWatcher>> open_;
};

// Hands a notice to the page that asked for the watch, while that page and the watch last.
FolderWatcher::Notify notice_to(const std::shared_ptr<AppWindow>& window, std::uint64_t rid, std::uint64_t channel) {
  return [window = std::weak_ptr<AppWindow>(window), document = window->bridge().document(), rid,
          channel](std::vector<std::string> paths) {
    post_to_main_loop([window, document, rid, channel, paths = std::move(paths)] {
      auto target = window.lock();
      if (!target || !target->alive() || target->bridge().document() != document) return;
      auto* watches = WindowWatches::find(target->view());
      if (watches == nullptr || !watches->is_open(rid)) return;
      target->bridge().run_script(channel_script(channel, Json{{"paths", paths}}));
    });
  };
}

Result<Json> watch(PluginCall& call) {
  auto request = read_watch_request(call.args);
  if (!request) return fail(request.error());
  WebKitWebView* view = call.caller->view();
  if (view == nullptr) return fail("the window is closing");
  WindowWatches& watches = WindowWatches::of(view);
  const std::uint64_t rid = watches.reserve_id();
  auto watcher = FolderWatcher::start(request->folder, request->delay, notice_to(call.caller, rid, request->channel));
  if (!watcher) return fail(watcher.error());
  watches.add(rid, std::move(*watcher));
  return Json(rid);
}

Result<Json> close_watch(PluginCall& call) {
  auto rid = id_arg(call.args, "rid");
  if (!rid) return fail(rid.error());
  auto* watches = WindowWatches::find(call.caller->view());
  if (watches == nullptr || !watches->close(*rid)) return fail("no open resource has id " + std::to_string(*rid));
  return Json(nullptr);
}

}  // namespace

void add_watch_commands(PluginTable& table) {
  table["plugin:fs|watch"] = answering(watch);
  table["plugin:fs|unwatch"] = answering(close_watch);
  // The watch is the only resource this shell hands out.
  table["plugin:resources|close"] = answering(close_watch);
}

}  // namespace shell::gtk
