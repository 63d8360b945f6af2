/*
 * Counts the files and bytes of a transfer and sends them through the shell as events. One mutex
 * covers the counters and the sending, so events leave in the order of the counts. An unforced
 * event that comes too soon is dropped, but its amounts stay counted and show in the next one
 * sent.
 */
#include "dispatch/transfer_progress.h"

namespace dispatch {

void to_json(Json& json, const TransferProgress& progress) {
  json = Json{{"op_id", progress.op_id},           {"current", progress.current},
              {"files_done", progress.files_done}, {"files_total", progress.files_total},
              {"bytes_done", progress.bytes_done}, {"bytes_total", progress.bytes_total}};
}

// The interval starts at construction, so unforced advances in the first 100 ms send nothing.
ProgressTracker::ProgressTracker(shell::Shell& shell, std::string op_id, CancelFlag cancel, ProgressClock clock)
    : shell_(shell), cancel_(std::move(cancel)), clock_(std::move(clock)), last_event_(clock_()) {
  counters_.op_id = std::move(op_id);
}

void ProgressTracker::set_totals(std::uint64_t files, std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  counters_.files_total = files;
  counters_.bytes_total = bytes;
}

void ProgressTracker::advance(std::uint64_t files, std::uint64_t bytes, std::string_view name) {
  std::lock_guard lock(mutex_);
  counters_.files_done += files;
  counters_.bytes_done += bytes;
  emit_locked(name, false);
}

// A forced event also restarts the interval for the unforced ones after it.
void ProgressTracker::advance_forced(std::uint64_t files, std::uint64_t bytes, std::string_view name) {
  std::lock_guard lock(mutex_);
  counters_.files_done += files;
  counters_.bytes_done += bytes;
  emit_locked(name, true);
}

void ProgressTracker::emit_locked(std::string_view name, bool force) {
  // The clock is read before anything is built: most unforced events are dropped.
  if (!force) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_() - last_event_);
    // The cast drops fractions: 99.9 ms counts as 99 and sends nothing, 100 ms sends.
    if (elapsed.count() < 100) return;
  }
  TransferProgress event = counters_;
  event.current = std::string(name);
  shell_.emit_to_all("transfer-progress", Json(event));
  last_event_ = clock_();
}

}  // namespace dispatch
