/*
 * Runs changes side by side unless their scopes meet. `spawn` lists a change and has a teller
 * thread find its scope; `told`, `withdraw` and `finished` then update the list under `mutex_` and
 * let `release_free` hand what nothing holds to the runtime. Refusals are gathered under the lock
 * and called after it, so that a callback may enter the lane again.
 */
#include "dispatch/item_change_lane.h"

#include <algorithm>
#include <system_error>

#include "common/panic.h"

namespace dispatch {

ItemChangeLane::ItemChangeLane(std::size_t max_threads, std::size_t per_volumes)
    : runtime_(max_threads, per_volumes), tellers_(max_threads) {}

ItemChangeLane::Ticket ItemChangeLane::spawn(ScopeTeller scope, std::function<void()> task, Refused refused) {
  std::shared_ptr<Change> change;
  {
    std::lock_guard lock(mutex_);
    change = std::make_shared<Change>(Change{next_ticket_++, std::move(task), std::move(refused), {}});
    changes_.push_back(change);
  }
  try {
    tellers_.spawn([this, change, scope = std::move(scope)] {
      ChangeScope told_scope{{}, {}, {}, true};
      // A teller that fails leaves the change meeting every other, never none.
      common::run_reporting_panics([&] { told_scope = scope(); });
      told(change, std::move(told_scope));
    });
  } catch (...) {
    std::lock_guard lock(mutex_);
    changes_.remove(change);
    throw;
  }
  return change->ticket;
}

void ItemChangeLane::told(const std::shared_ptr<Change>& change, ChangeScope scope) {
  RefusedCalls refused;
  {
    std::lock_guard lock(mutex_);
    if (change->state != State::Telling) return;  // taken back meanwhile
    change->scope = std::move(scope);
    change->state = State::Waiting;
    release_free(refused);
  }
  tell_refused(refused);
}

bool ItemChangeLane::withdraw(Ticket ticket) {
  RefusedCalls refused;
  {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(changes_.begin(), changes_.end(),
                                    [&](const std::shared_ptr<Change>& change) { return change->ticket == ticket; });
    // Running is set under this same mutex, so either the withdrawal comes first and the task
    // returns unrun, or the task has started and is left alone.
    if (found == changes_.end() || (*found)->state == State::Running) return false;
    // A released one still queued in the runtime finds itself taken back when its turn comes.
    (*found)->state = State::Withdrawn;
    (*found)->task = nullptr;
    (*found)->refused = nullptr;
    changes_.erase(found);
    release_free(refused);
  }
  tell_refused(refused);
  return true;
}

// Earlier changes hold a later one until they leave the list, even if they are only waiting
// themselves. When A writes /a, B reads /a and C reads /c, B waits for A and C does not; while A
// is still Telling, both wait.
bool ItemChangeLane::held(Changes::const_iterator change) const {
  return std::any_of(changes_.begin(), change, [&](const std::shared_ptr<Change>& earlier) {
    return earlier->state == State::Telling || scopes_meet(earlier->scope, (*change)->scope);
  });
}

// Called with `mutex_` held.
void ItemChangeLane::release_free(RefusedCalls& refused) {
  for (auto next = changes_.begin(); next != changes_.end();) {
    const std::shared_ptr<Change> change = *next;
    if (change->state != State::Waiting || held(next)) {
      ++next;
      continue;
    }
    try {
      runtime_.spawn(change->scope.volumes, [this, change] {
        {
          std::lock_guard lock(mutex_);
          if (change->state == State::Withdrawn) return;
          change->state = State::Running;
        }
        // Read without the lock: once the state is Running, `withdraw` no longer clears the task.
        common::run_reporting_panics(change->task);
        finished(change);
      });
      // The new task may already have a thread, but it waits for the mutex held here, so Released
      // never overwrites Running.
      change->state = State::Released;
      ++next;
    } catch (const std::system_error& error) {
      refused.emplace_back(std::move(change->refused), error.what());
      // Erased at once, so that later changes it held can be released in this same pass.
      next = changes_.erase(next);
    }
  }
}

void ItemChangeLane::finished(const std::shared_ptr<Change>& change) {
  RefusedCalls refused;
  {
    std::lock_guard lock(mutex_);
    changes_.remove(change);
    change->task = nullptr;
    release_free(refused);
  }
  tell_refused(refused);
}

void ItemChangeLane::tell_refused(RefusedCalls& refused) {
  for (auto& [call, why] : refused) {
    if (call) common::run_reporting_panics([&] { call(why); });
  }
}

}  // namespace dispatch
