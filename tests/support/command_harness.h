// Calls commands through the real dispatcher and waits for their one answer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dispatch/dispatcher.h"
#include "support/fake_shell.h"

namespace test_support {

// A table holding only the commands `add` puts in it.
inline dispatch::CommandTable table_of(void (*add)(dispatch::CommandTable&)) {
  dispatch::CommandTable table;
  add(table);
  return table;
}

struct Answer {
  bool ok = false;
  Json value;                   // the result when ok
  std::string error;            // the rejection text otherwise
  int times = 0;                // how often the call was answered
  std::thread::id answered_on;  // the thread of the (last) answer
};

// A call sent and not yet waited for.
class PendingCall {
 public:
  struct Shared;
  explicit PendingCall(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  // Whether its answer has come.
  bool answered() const;
  // Waits up to `timeout` for the answer and for the dispatcher to let go of the call.
  Answer wait(std::chrono::seconds timeout = std::chrono::seconds(30)) const;

 private:
  std::shared_ptr<Shared> shared_;
};

class CommandHarness {
 public:
  // `max_threads` bounds each side-by-side lane of the dispatcher.
  explicit CommandHarness(dispatch::CommandTable table,
                          std::size_t max_threads = common::TaskRuntime::kDefaultMaxThreads)
      : dispatcher_(std::move(table), dispatch::AppHandle{detach_paths, transfer_ops, shell}, max_threads) {}

  // Sends `name` with `args` from the window `label` (null window when `label` is empty) and
  // waits up to `timeout` for the answer and for the dispatcher to let go of the call, so that
  // no second answer can come later; `known` tells whether the dispatcher took the call.
  Answer call(const std::string& name, const std::optional<Json>& args, const std::string& label = "main",
              bool* known = nullptr, std::chrono::seconds timeout = std::chrono::seconds(30));
  // Sends `name` with `args` from the window "main" without waiting for the answer.
  PendingCall send(const std::string& name, const std::optional<Json>& args, bool* known = nullptr,
                   const std::string& label = "main");

  dispatch::DetachPaths detach_paths;
  dispatch::TransferOps transfer_ops;
  FakeShell shell;

 private:
  dispatch::Dispatcher dispatcher_;
};

}  // namespace test_support
