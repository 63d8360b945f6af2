#include "support/command_harness.h"

#include <cstdint>
#include <memory>

namespace test_support {

// What the answer callback and the waiting test share.
struct PendingCall::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  Answer answer;
  bool released = false;  // every copy of the callback is gone
};

namespace {

using Shared = PendingCall::Shared;

// Held by the callback alone: its end is the callback's last copy going.
struct ReleaseSignal {
  std::shared_ptr<Shared> shared;
  ~ReleaseSignal() {
    std::lock_guard lock(shared->mutex);
    shared->released = true;
    shared->changed.notify_all();
  }
};

// Whether `value` carries a common::RawJson, at the top or nested.
bool holds_raw_json(const Json& value) {
  if (common::carries_raw_json(value)) return true;
  if (!value.is_structured()) return false;
  for (const Json& item : value) {
    if (holds_raw_json(item)) return true;
  }
  return false;
}

}  // namespace

bool PendingCall::answered() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->answer.times > 0;
}

Answer PendingCall::wait(std::chrono::seconds timeout) const {
  // Once the dispatcher holds no copy of the callback, every answer it would give has come.
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait_for(lock, timeout, [&] { return shared_->released; });
  return shared_->answer;
}

Answer CommandHarness::call(const std::string& name, const std::optional<Json>& args, const std::string& label,
                            bool* known, std::chrono::seconds timeout) {
  return send(name, args, known, label).wait(timeout);
}

PendingCall CommandHarness::send(const std::string& name, const std::optional<Json>& args, bool* known,
                                 const std::string& label) {
  auto shared = std::make_shared<Shared>();
  std::shared_ptr<shell::Window> window;
  if (!label.empty()) {
    window = shell.find_window(label);
    if (!window) window = shell.add_window(label);
  }
  shell::CommandCall call{
      name, args, window, [shared, signal = std::make_shared<ReleaseSignal>(shared)](Result<Json> result) {
        std::lock_guard lock(shared->mutex);
        ++shared->answer.times;
        shared->answer.answered_on = std::this_thread::get_id();
        shared->answer.ok = result.has_value();
        if (result) {
          // A carried text reaches the page as the JSON it spells.
          shared->answer.value = holds_raw_json(*result)
                                     ? *common::parse_json(common::to_compact_json(*result), SIZE_MAX)
                                     : std::move(*result);
        } else {
          shared->answer.error = result.error().text;
        }
        shared->changed.notify_all();
      }};
  const bool taken = dispatcher_.dispatch(std::move(call));
  if (known != nullptr) *known = taken;
  return PendingCall(shared);
}

}  // namespace test_support
