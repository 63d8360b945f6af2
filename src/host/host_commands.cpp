/*
 * Binds command names to the host's functions. Each handler first reads its arguments from the
 * ArgReader and then gives `answer` a callable that does the work and whose result becomes the
 * reply. The Runs tag given with each name differs by kind of work: Stores for the saved texts and
 * most log commands, Request for the upload, OnLoop for the detach paths, FileWork for the command
 * line.
 */
#include "host/host_commands.h"

#include "common/utf8.h"
#include "host/cli_target.h"
#include "host/error_log.h"
#include "host/error_report.h"
#include "host/exit_marker.h"
#include "host/user_stores.h"

namespace host {
namespace {

void add_store_commands(dispatch::CommandTable& table) {
  table.add("load_session", dispatch::Runs::Stores,
            [](dispatch::ArgReader& a) { return a.answer([] { return load_session(); }); });
  table.add("save_session", dispatch::Runs::Stores, [](dispatch::ArgReader& a) {
    auto data = a.any_text("data");
    // `data` is captured by reference, which relies on `answer` running the callable before it
    // returns. Text that is not valid UTF-8 is refused by save_session itself, with its own
    // message.
    return a.answer([&] { return save_session(data); });
  });
  table.add("load_bookmarks", dispatch::Runs::Stores,
            [](dispatch::ArgReader& a) { return a.answer([] { return load_bookmarks(); }); });
  table.add("save_bookmarks", dispatch::Runs::Stores, [](dispatch::ArgReader& a) {
    auto data = a.any_text("data");
    return a.answer([&] { return save_bookmarks(data); });
  });
}

void add_log_commands(dispatch::CommandTable& table) {
  table.add("log_js_error", dispatch::Runs::Stores, [](dispatch::ArgReader& a) {
    auto message = a.any_text("message");
    // append_error_log swallows its failures, so the page gets the same empty reply whether or not
    // the entry was written.
    return a.answer([&] { append_error_log("js", message); });
  });
  table.add("read_logs", dispatch::Runs::Stores,
            [](dispatch::ArgReader& a) { return a.answer([] { return read_error_log(); }); });
  table.add("get_log_path", dispatch::Runs::Stores, [](dispatch::ArgReader& a) {
    // The return type is spelled out because the two returns have different types. Repairing the
    // path makes it valid text for the reply; for a folder name that is not UTF-8 the answer
    // therefore differs from the real path and is fit for display only.
    return a.answer([]() -> std::optional<std::string> {
      auto path = error_log_path();
      if (!path) return std::nullopt;
      return common::repair_utf8(*path);
    });
  });
  table.add("clear_logs", dispatch::Runs::Stores,
            [](dispatch::ArgReader& a) { return a.answer([] { return clear_error_log(); }); });
  table.add("open_logs_folder", dispatch::Runs::Stores, [](dispatch::ArgReader& a) {
    dispatch::AppHandle& app = a.app();
    return a.answer([&] { return open_logs_folder(app); });
  });
  table.add("check_unclean_exit", dispatch::Runs::Stores,
            [](dispatch::ArgReader& a) { return a.answer([] { return check_unclean_exit(); }); });
  table.add("mark_clean_exit", dispatch::Runs::Stores,
            [](dispatch::ArgReader& a) { return a.answer([] { mark_clean_exit(); }); });
  // The one log command not tagged Stores: it can wait on a remote server, and it touches the log
  // only before and after the request, each time under the log's own lock.
  table.add("send_error_reports", dispatch::Runs::Request, [](dispatch::ArgReader& a) {
    auto endpoint = a.text("endpoint");
    return a.answer([&] { return send_error_reports(endpoint); });
  });
}

void add_window_commands(dispatch::CommandTable& table) {
  // First half of a hand-over: a folder is stored under the label of the window that is to open
  // it, and that window fetches it with get_detach_path. The three commands that use
  // app.detach_paths share the OnLoop tag; keep them on the same one.
  table.add("store_detach_path", dispatch::Runs::OnLoop, [](dispatch::ArgReader& a) {
    dispatch::AppHandle& app = a.app();
    auto label = a.text("label");
    auto path = a.path("path");
    return a.answer([&] { app.detach_paths.store(label, path); });
  });
  table.add("get_detach_path", dispatch::Runs::OnLoop, [](dispatch::ArgReader& a) {
    dispatch::AppHandle& app = a.app();
    auto window = a.window();
    // The label comes from the calling window and not from an argument, so a window can ask only
    // for its own folder.
    return a.answer([&] { return app.detach_paths.take(window->label()); });
  });
  // Drops the folder stored for a window whose creation failed, which will never take it.
  table.add("discard_detach_path", dispatch::Runs::OnLoop, [](dispatch::ArgReader& a) {
    dispatch::AppHandle& app = a.app();
    auto label = a.text("label");
    // Uses the same `take` as the fetch, with the path thrown away; the braces return nothing, so
    // the reply carries no folder.
    return a.answer([&] { app.detach_paths.take(label); });
  });
  // Finding the target means testing which arguments exist on disk, hence FileWork for this
  // command and the next.
  table.add("get_cli_target", dispatch::Runs::FileWork,
            [](dispatch::ArgReader& a) { return a.answer([] { return get_cli_target(); }); });
  table.add("get_cli_path", dispatch::Runs::FileWork,
            [](dispatch::ArgReader& a) { return a.answer([] { return get_cli_path(); }); });
}

}  // namespace

void add_host_commands(dispatch::CommandTable& table) {
  add_store_commands(table);
  add_log_commands(table);
  add_window_commands(table);
}

}  // namespace host
