#include "main/app_main.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <thread>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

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
#include "shell/gtk/gtk_shell.h"

namespace app {
namespace {

constexpr std::size_t context_stack_bytes = 8 * 1024 * 1024;
constexpr int panic_exit_code = 101;

// An exception that nothing caught ends the process the way a panic does: one log entry
// (a `common::Panic` has written its own already), nothing on the standard error stream, code 101.
[[noreturn]] void end_on_uncaught_exception() {
  common::report_exception_as_panic(std::current_exception());
  std::fflush(nullptr);
  std::_Exit(panic_exit_code);
}

struct ContextThread {
  context::EmbeddedAssetTable assets;
  std::optional<context::AppContext> built;
  bool panicked = false;
};

void* build_context(void* data) {
  auto* job = static_cast<ContextThread*>(data);
  job->panicked = !common::run_reporting_panics([job] { job->built = context::context_thread_main(job->assets); });
  return nullptr;
}

// Builds the context on a thread of its own with a large stack; ends the process with 101
// when that thread cannot start or its work panics.
context::AppContext build_context_on_big_stack() {
  ContextThread job{context::embedded_assets(), std::nullopt, false};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, context_stack_bytes);
  pthread_t thread;
  const int started = pthread_create(&thread, &attributes, build_context, &job);
  pthread_attr_destroy(&attributes);
  if (started != 0) common::panic("unable to create thread with 8MiB stack");
  pthread_setname_np(thread, "app-context");
  pthread_join(thread, nullptr);
  if (job.panicked || !job.built) {
    std::fputs("creating the generated application context panicked\n", stderr);
    std::fflush(nullptr);
    std::_Exit(panic_exit_code);
  }
  return std::move(*job.built);
}

// The set-up hook: "main" takes the application image; every failure is ignored.
void set_main_window_icon(shell::Shell& app) {
  if (auto main = app.find_window("main")) {
    [[maybe_unused]] auto ignored = main->set_icon_png(main_window_icon_png());
  }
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
      .dispatch =
          [&dispatcher](std::string name, std::optional<Json> args, std::shared_ptr<shell::Window> window,
                        std::function<void(Result<Json>)> answer) {
            return dispatcher.dispatch(dispatch::CommandCall{std::move(name), std::move(args), std::move(window), std::move(answer)});
          },
      .on_second_instance =
          [&app](shell::Handover handover) { host::on_second_instance(app, handover.argv, handover.working_dir); },
      .setup = set_main_window_icon,
  };
  auto ran = shell.run(std::move(context), argv, std::move(hooks));
  if (!ran) common::panic("error while running Zemrath Tovimark: " + ran.error().text);
  // What the last page sent to the stores (its session, the clean-exit mark) is written first;
  // other tasks still running (a copy, a download) end with the process, as when it is closed.
  dispatcher.finish_stores();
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
