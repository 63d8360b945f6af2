// How long the window's loop stops answering while the page waits for a folder size of a large
// tree: the command is dispatched from a GLib main loop as the shell does it, and a timer on that
// loop measures how late it runs. A listing's wait is in handing its answer to the page, which
// this has none of: bench/listing_page.mjs measures it in the real program.
//   loop_stall_bench [FIXTURE_DIR [TREE...]]
// FIXTURE_DIR defaults to $TMPDIR/loop-stall-fixture, made on first use; each TREE given (a
// real home, "/usr") is sized too.
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dispatch/dispatcher.h"
#include "fs_services/commands.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTreeFolders = 200;
constexpr int kFilesPerTreeFolder = 1000;  // 200,000 files in the tree
constexpr guint kTickMs = 5;

// A shell with no windows whose main loop is the default GLib context.
class LoopShell : public shell::Shell {
 public:
  void emit_to_all(const std::string&, const Json&) override {}
  std::shared_ptr<shell::Window> find_window(const std::string&) override { return nullptr; }
  void post_to_main(std::function<void()> task) override {
    auto* held = new std::function<void()>(std::move(task));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }
};

void make_files(const std::string& folder, int count) {
  ::mkdir(folder.c_str(), 0755);
  for (int i = 0; i < count; ++i) {
    const std::string path = folder + "/f" + std::to_string(i);
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
}

// Made once: a later run finds the marker and reuses the folders.
void ensure_fixture(const std::string& root) {
  const std::string marker = root + "/.complete";
  if (::access(marker.c_str(), F_OK) == 0) return;
  std::fprintf(stderr, "making the fixture in %s ...\n", root.c_str());
  ::mkdir(root.c_str(), 0755);
  ::mkdir((root + "/tree").c_str(), 0755);
  for (int folder = 0; folder < kTreeFolders; ++folder) {
    make_files(root + "/tree/d" + std::to_string(folder), kFilesPerTreeFolder);
  }
  const int fd = ::open(marker.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

struct Measure {
  GMainLoop* loop;
  dispatch::Dispatcher* dispatcher;
  std::string command;
  Json args;
  Clock::time_point started, last_tick, answered;
  Clock::duration longest_stall{};
  std::atomic<bool> answered_yet{false};
  bool ok = false;
};

gboolean on_tick(gpointer data) {
  auto* measure = static_cast<Measure*>(data);
  const auto now = Clock::now();
  measure->longest_stall =
      std::max(measure->longest_stall, now - measure->last_tick - std::chrono::milliseconds(kTickMs));
  measure->last_tick = now;
  // Quit from a tick, so that a stall that ends with the answer is measured too.
  if (measure->answered_yet) g_main_loop_quit(measure->loop);
  return G_SOURCE_CONTINUE;
}

// The page's message arriving on the loop: dispatched there, as the shell does.
gboolean send_command(gpointer data) {
  auto* measure = static_cast<Measure*>(data);
  measure->started = measure->last_tick = Clock::now();
  // Called on whichever thread answers.
  shell::CommandCall call{measure->command, measure->args, nullptr, [measure](Result<Json> result) {
                            measure->answered = Clock::now();
                            measure->ok = result.has_value();
                            measure->answered_yet = true;
                          }};
  measure->dispatcher->dispatch(std::move(call));
  return G_SOURCE_REMOVE;
}

void run(dispatch::Dispatcher& dispatcher, const std::string& label, const std::string& command, Json args) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  Measure measure{loop, &dispatcher, command, std::move(args), {}, {}, {}, {}, {}, false};
  const guint tick = g_timeout_add(kTickMs, on_tick, &measure);
  g_idle_add(send_command, &measure);
  g_main_loop_run(loop);
  g_source_remove(tick);
  g_main_loop_unref(loop);
  const double answer_s = std::chrono::duration<double>(measure.answered - measure.started).count();
  const double stall_ms = std::chrono::duration<double, std::milli>(measure.longest_stall).count();
  std::printf("%-32s answered in %7.3f s%s; longest stall of the window's loop %9.1f ms\n", label.c_str(), answer_s,
              measure.ok ? "" : " (failed)", stall_ms);
}

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string root =
      argc >= 2 ? argv[1] : std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/loop-stall-fixture";
  ensure_fixture(root);

  dispatch::CommandTable table;
  fs_services::add_file_system_commands(table);
  dispatch::DetachPaths detach_paths;
  dispatch::TransferOps transfer_ops;
  LoopShell shell;
  dispatch::Dispatcher dispatcher(std::move(table), dispatch::AppHandle{detach_paths, transfer_ops, shell});

  for (int round = 0; round < 2; ++round) {  // the first round meets a cold cache
    std::printf("round %d\n", round + 1);
    run(dispatcher, "folder size of 200,000 files", "calculate_dir_size", Json{{"path", root + "/tree"}});
    for (int tree = 2; tree < argc; ++tree) {
      run(dispatcher, std::string("folder size of ") + argv[tree], "calculate_dir_size", Json{{"path", argv[tree]}});
    }
  }
  return 0;
}
