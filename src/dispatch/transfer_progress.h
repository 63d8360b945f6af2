// "transfer-progress" events of one copy, move, packing, unpacking or cloud download run,
// throttled to one intermediate event per 100 ms.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "common/json.h"
#include "dispatch/transfer_ops.h"
#include "shell/shell.h"

namespace dispatch {

struct TransferProgress {
  std::string op_id;
  std::string current;
  std::uint64_t files_done = 0;
  std::uint64_t files_total = 0;
  std::uint64_t bytes_done = 0;
  std::uint64_t bytes_total = 0;
};

void to_json(Json& json, const TransferProgress& progress);

using ProgressClock = std::function<std::chrono::steady_clock::time_point()>;

// The progress context of one run. Its counters may be advanced from several threads of the
// same run; events go out in the order they were produced.
class ProgressTracker {
 public:
  ProgressTracker(shell::Shell& shell, std::string op_id, CancelFlag cancel,
                  ProgressClock clock = std::chrono::steady_clock::now);

  // True once the run has been asked to stop.
  bool cancelled() const { return cancel_->load(); }

  void set_totals(std::uint64_t files, std::uint64_t bytes);
  // Adds to the done counters and sends an unforced event naming `name`.
  void advance(std::uint64_t files, std::uint64_t bytes, std::string_view name);
  // Adds to the done counters and always sends an event naming `name`.
  void advance_forced(std::uint64_t files, std::uint64_t bytes, std::string_view name);
  // The opening and closing events: forced, with no name.
  void emit_forced_blank() { advance_forced(0, 0, ""); }

 private:
  void emit_locked(std::string_view name, bool force);

  shell::Shell& shell_;
  CancelFlag cancel_;
  ProgressClock clock_;
  mutable std::mutex mutex_;
  TransferProgress counters_;
  std::chrono::steady_clock::time_point last_event_;
};

}  // namespace dispatch
