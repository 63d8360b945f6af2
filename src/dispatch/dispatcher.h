// The one handler of every program command the pages send: matches the name, reads the
// arguments, runs the body where the table says, and answers exactly once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/task_runtime.h"
#include "dispatch/command_table.h"

namespace host {

struct CommandCall {
  std::string name;
  std::optional<Json> args;                // none: the call carried a raw byte payload
  std::shared_ptr<shell::Window> window;   // the calling window; null if not a single-webview one
  std::function<void(Result<Json>)> answer;  // one-shot; may be called from any thread
};

class Dispatcher {
 public:
  Dispatcher(CommandTable table, AppHandle app, TaskRuntime& runtime);

  // True when `call` names a command: it is then answered (at once for sync commands, later
  // from the runtime for async ones). False leaves the call unanswered for the shell.
  bool dispatch(CommandCall call);

 private:
  static void run(const CommandRow& row, CommandCall& call, AppHandle& app);

  CommandTable table_;
  AppHandle app_;
  TaskRuntime& runtime_;
};

}  // namespace host
