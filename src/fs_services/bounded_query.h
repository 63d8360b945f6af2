// A query that a volume that stopped answering (a share whose server is gone, a stick whose
// driver stalls) may hold forever: it runs on a thread of its own (common::CallInFlight), and
// whoever asked waits for it only until a deadline. A query still running is joined by later
// askers of the same key, so that a dead volume holds one thread of each kind of query, however
// often it is asked.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>

#include "common/call_within.h"

namespace fs_services {

template <typename Value>
class BoundedQuery {
 public:
  // Runs `ask` under `key`, or joins the query of `key` still running.
  BoundedQuery(const std::string& key, std::function<std::optional<Value>()> ask)
      : call_(call_of(key, std::move(ask))) {}

  // The answer, waited for until `deadline`; none when it has not come by then, when the query
  // failed, or when no thread could be had for it.
  std::optional<Value> wait_until(std::chrono::steady_clock::time_point deadline) const {
    return call_ ? call_->wait_until(deadline) : std::nullopt;
  }

 private:
  using Call = common::CallInFlight<Value>;

  // The queries still running, by key. Never destroyed: a thread still waiting on a dead volume
  // may outlive everything else.
  struct Running {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<Call>> by_key;
  };

  static Running& running() {
    static auto* const all = new Running;
    return *all;
  }

  static std::shared_ptr<Call> call_of(const std::string& key, std::function<std::optional<Value>()> ask) {
    Running& all = running();
    std::lock_guard lock(all.mutex);
    if (const auto found = all.by_key.find(key); found != all.by_key.end()) return found->second;
    try {
      auto call = Call::start([key, ask = std::move(ask)] {
        // Whoever asks once it has answered starts afresh.
        struct Leave {
          const std::string& key;
          ~Leave() {
            std::lock_guard lock(running().mutex);
            running().by_key.erase(key);
          }
        } leave{key};
        return ask();
      });
      all.by_key.emplace(key, call);
      return call;
    } catch (const std::system_error&) {
      return nullptr;
    }
  }

  std::shared_ptr<Call> call_;
};

}  // namespace fs_services
