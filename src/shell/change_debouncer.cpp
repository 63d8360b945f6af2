#include "shell/change_debouncer.h"

namespace shell {

void ChangeDebouncer::note_change(Clock::time_point now) {
  // Later changes join the pending report rather than push it back.
  if (!due_) due_ = now + delay_;
}

bool ChangeDebouncer::take_due(Clock::time_point now) {
  if (!due_ || now < *due_) return false;
  due_.reset();
  return true;
}

}  // namespace shell
