#include "main/app_main.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "common/call_within.h"
#include "common/panic.h"
#include "common/path_rules.h"
#include "context/app_context.h"
#include "dispatch/dispatcher.h"
#include "fs_services/transfer_records.h"
#include "host/cli_target.h"
#include "host/data_dir.h"
#include "host/error_log.h"
#include "main/all_commands.h"
#include "main/main_window_icon.h"
#include "platform/thread_with_stack.h"
#include "shell/gtk/gtk_shell.h"

namespace app {
namespace {

constexpr std::size_t context_stack_bytes = 8 * 1024 * 1024;
constexpr int panic_exit_code = 101;
// How long the end waits for the stores' last writes: a data folder on a volume that stopped
// answering must not keep the process alive.
constexpr std::chrono::seconds stores_at_exit_limit{5};
// The note of what was not written goes to the log, itself in the data folder, within this.
constexpr std::chrono::seconds exit_note_limit{2};

// An exception that nothing caught ends the process the way a panic does: one log entry
// (a `common::Panic` has written its own already), nothing on the standard error stream, code 101.
[[noreturn]] void end_on_uncaught_exception() {
  common::report_exception_as_panic(std::current_exception());
  std::fflush(nullptr);
  std::_Exit(panic_exit_code);
}

// Building the context takes a deep stack (one frame alone is some 16 KB): it gets a thread of
// its own with 8 MiB, whatever the platform's default. Ends the process with 101 when that
// thread cannot start or its work panics.
context::AppContext build_context_on_big_stack() {
  context::EmbeddedAssetTable assets = context::embedded_assets();
  std::optional<context::AppContext> built;
  bool panicked = false;
  const auto build = [&] {
    panicked = !common::run_reporting_panics([&] { built = context::context_thread_main(std::move(assets)); });
  };
  if (!platform::run_on_thread_with_stack(context_stack_bytes, "app-context", build)) {
    common::panic("unable to create thread with 8MiB stack");
  }
  if (panicked || !built) {
    std::fputs("creating the generated application context panicked\n", stderr);
    std::fflush(nullptr);
    std::_Exit(panic_exit_code);
  }
  return std::move(*built);
}

// The set-up hook: "main" takes the application image; every failure is ignored.
void set_main_window_icon(shell::Shell& app) {
  if (auto main = app.find_window("main")) {
    [[maybe_unused]] auto ignored = main->set_icon_png(main_window_icon_png());
  }
}

// Says on the standard error stream, and in the error log where it still answers, which store
// commands were not done when the program ended.
void note_unwritten_at_exit(const std::vector<std::string>& commands) {
  std::string names;
  for (const auto& command : commands) names += (names.empty() ? "" : ", ") + command;
  const std::string note = "Not written at exit, the data folder did not answer within " +
                           std::to_string(stores_at_exit_limit.count()) + " s: " + names;
  std::fprintf(stderr, "%s\n", note.c_str());
  common::call_within<bool>(exit_note_limit, [note] {
    host::append_error_log("unclean-exit", note);
    return true;
  });
}

// Transfers note where they write in the data folder; what an earlier run killed part-way
// left there is cleared away off the window's thread.
void keep_transfer_records() {
  const auto data = host::data_dir();
  if (!data) return;
  fs_services::keep_transfer_records_in(common::path_rules::join(*data, "transfers"));
  std::thread(fs_services::clear_after_ended_transfers).detach();
}

bool asks_for_automation(const std::vector<std::string>& argv) {
  return std::find(argv.begin() + (argv.empty() ? 0 : 1), argv.end(), "--automation") != argv.end();
}

int run_application(const std::vector<std::string>& argv) {
  common::set_panic_hook(host::log_panic);
  std::set_terminate(end_on_uncaught_exception);

  dispatch::DetachPaths detach_paths;
  dispatch::TransferOps transfer_ops;
  shell::gtk::GtkShell shell(shell::gtk::ShellOptions{.automation = asks_for_automation(argv)});
  dispatch::AppHandle app{detach_paths, transfer_ops, shell};
  dispatch::Dispatcher dispatcher(build_command_table(), app);
  keep_transfer_records();

  context::AppContext context = build_context_on_big_stack();

  shell::gtk::ShellHooks hooks{
      .dispatch = [&dispatcher](shell::CommandCall call) { return dispatcher.dispatch(std::move(call)); },
      .on_second_instance =
          [&app](shell::Handover handover) { host::on_second_instance(app, handover.argv, handover.working_dir); },
      .setup = set_main_window_icon,
  };
  auto ran = shell.run(std::move(context), argv, std::move(hooks));
  if (!ran) common::panic("error while running Zemrath Tovimark: " + ran.error().text);
  // What the last page sent to the stores (its session, the clean-exit mark) is written first;
  // other tasks still running (a copy, a download) end with the process, as when it is closed.
  if (const auto unwritten = dispatcher.finish_stores(stores_at_exit_limit); !unwritten.empty()) {
    note_unwritten_at_exit(unwritten);
  }
  std::fflush(nullptr);
#ifdef __SANITIZE_ADDRESS__
  // _Exit skips the leak check that a sanitized build makes at exit.
  __lsan_do_leak_check();
#endif
  std::_Exit(*ran);
}

}  // namespace

int app_main(const std::vector<std::string>& argv) {
  if (host::purge_user_data_if_asked(argv)) return 0;
  try {
    return run_application(argv);
  } catch (...) {
    end_on_uncaught_exception();
  }
}

}  // namespace app
