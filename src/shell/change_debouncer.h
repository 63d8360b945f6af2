// When to report changes that keep coming: once, `delay` after the first change not yet
// reported. A burst shorter than `delay` becomes one report, and a steady stream is still
// reported once per `delay`, so that what shows the changes never stands still.
#pragma once

#include <chrono>
#include <optional>

namespace shell {

class ChangeDebouncer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ChangeDebouncer(Clock::duration delay) : delay_(delay) {}

  // A change happened at `now`.
  void note_change(Clock::time_point now);
  // When the pending changes are due to be reported; none while nothing is pending.
  std::optional<Clock::time_point> due() const { return due_; }
  // True (once) when changes are pending and due at `now`; they count as reported then.
  bool take_due(Clock::time_point now);

 private:
  Clock::duration delay_;
  std::optional<Clock::time_point> due_;
};

}  // namespace shell
