// The one handler of every program command the pages send: matches the name, reads the
// arguments, runs the body where the table says, and answers exactly once, a failure in the
// text the page is answered with.
#pragma once

#include <memory>
#include <string>

#include "dispatch/command_lanes.h"
#include "dispatch/command_table.h"
#include "shell/shell.h"

namespace dispatch {

class Dispatcher {
 public:
  // `max_threads` bounds each side-by-side lane (see CommandLanes).
  Dispatcher(CommandTable table, AppHandle app, std::size_t max_threads = common::TaskRuntime::kDefaultMaxThreads);

  // True when `call` names a command: it is then answered (at once for commands of the
  // window's loop, later from its lane for the others), a failure as a general one holding the
  // text the page is answered with (failure_answer.h). False leaves the call unanswered for
  // the shell. Called on the window's loop, in the order the calls arrive.
  bool dispatch(shell::CommandCall call);

  // Waits up to `limit` for the stores' lane to finish what it was given; answers the commands
  // not done by then. See CommandLanes::finish_stores.
  std::vector<std::string> finish_stores(std::chrono::milliseconds limit) { return lanes_.finish_stores(limit); }

 private:
  // Runs the body and answers; `op` (the operation registered on receipt) goes before the answer.
  void run(const CommandRow& row, shell::CommandCall& call, std::shared_ptr<RegisteredOp> op);
  // Queues a call of an item change; a cancel of its operation before it started answers it.
  void queue_item_change(const CommandRow& row, shell::CommandCall call, std::shared_ptr<RegisteredOp> op);

  CommandTable table_;
  AppHandle app_;
  // Last, so that it goes first: its end waits for the tasks that use the table.
  CommandLanes lanes_;
};

}  // namespace dispatch
