// A query that a volume that stopped answering (a share whose server is gone, a stick whose
// driver stalls) may hold forever: it runs on a thread of its own, and whoever asked waits for
// it only until a deadline. A query still running is joined by later askers of the same key, so
// that a dead volume holds one thread of each kind of query, however often it is asked.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "common/panic.h"

namespace fs_services {

template <typename Value>
class BoundedQuery {
 public:
  // Runs `ask` under `key`, or joins the query of `key` still running.
  BoundedQuery(const std::string& key, std::function<std::optional<Value>()> ask) : pending_(query_of(key, ask)) {}

  // The answer, waited for until `deadline`; none when it has not come by then, when the query
  // failed, or when no thread could be had for it.
  std::optional<Value> wait_until(std::chrono::steady_clock::time_point deadline) const {
    if (!pending_) return std::nullopt;
    std::unique_lock lock(pending_->mutex);
    if (!pending_->answered.wait_until(lock, deadline, [&] { return pending_->done; })) return std::nullopt;
    return pending_->value;
  }

 private:
  struct Pending {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    std::optional<Value> value;
  };

  // The queries still running, by key. Never destroyed: a thread still waiting on a dead volume
  // may outlive everything else.
  struct Running {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<Pending>> by_key;
  };

  static Running& running() {
    static auto* const all = new Running;
    return *all;
  }

  static std::shared_ptr<Pending> query_of(const std::string& key, const std::function<std::optional<Value>()>& ask) {
    Running& all = running();
    std::lock_guard lock(all.mutex);
    auto& pending = all.by_key[key];
    if (pending) return pending;
    pending = std::make_shared<Pending>();
    try {
      std::thread([key, ask, pending] {
        std::optional<Value> value;
        common::run_reporting_panics([&] { value = ask(); });
        {
          std::lock_guard lock(running().mutex);
          running().by_key.erase(key);
        }
        std::lock_guard lock(pending->mutex);
        pending->value = std::move(value);
        pending->done = true;
        pending->answered.notify_all();
      }).detach();
    } catch (const std::system_error&) {
      all.by_key.erase(key);
      return nullptr;
    }
    return pending;
  }

  std::shared_ptr<Pending> pending_;
};

}  // namespace fs_services
