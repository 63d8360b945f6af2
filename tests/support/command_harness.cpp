#include "support/command_harness.h"

#include <memory>

namespace test_support {

Answer CommandHarness::call(const std::string& name, const std::optional<Json>& args, const std::string& label,
                            bool* known, std::chrono::seconds timeout) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    Answer answer;
  };
  auto shared = std::make_shared<Shared>();
  std::shared_ptr<shell::Window> window;
  if (!label.empty()) {
    window = shell.find_window(label);
    if (!window) window = shell.add_window(label);
  }
  host::CommandCall call{name, args, window, [shared](Result<Json> result) {
                           std::lock_guard lock(shared->mutex);
                           ++shared->answer.times;
                           shared->answer.answered_on = std::this_thread::get_id();
                           shared->answer.ok = result.has_value();
                           if (result) {
                             // A carried text reaches the page as the JSON it spells.
                             shared->answer.value =
                                 carries_raw_json(*result) ? Json::parse(to_compact_json(*result)) : std::move(*result);
                           } else {
                             shared->answer.error = result.error();
                           }
                           shared->done.notify_all();
                         }};
  const bool taken = dispatcher_.dispatch(std::move(call));
  if (known != nullptr) *known = taken;
  std::unique_lock lock(shared->mutex);
  if (taken) shared->done.wait_for(lock, timeout, [&] { return shared->answer.times > 0; });
  // A second answer would arrive right after the first; give it a moment to show up.
  lock.unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  lock.lock();
  return shared->answer;
}

}  // namespace test_support
