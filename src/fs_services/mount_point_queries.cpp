#include "fs_services/mount_point_queries.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/panic.h"
#include "common/path_rules.h"

namespace fs_services {

struct MountPointQueries::Pending {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  std::optional<platform::FileInfo> info;  // none when the query failed
};

namespace {

// The queries whose volumes have not answered yet, by path. Never destroyed: a thread still
// waiting on a dead volume may outlive everything else.
struct Waiting {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<MountPointQueries::Pending>> by_path;
};

Waiting& waiting() {
  static auto* const all = new Waiting;
  return *all;
}

// The query of `path` still waiting, else a new one on a thread of its own; null when no
// thread can be had.
std::shared_ptr<MountPointQueries::Pending> query_of(const std::string& path) {
  Waiting& all = waiting();
  std::lock_guard lock(all.mutex);
  auto& pending = all.by_path[path];
  if (pending) return pending;
  pending = std::make_shared<MountPointQueries::Pending>();
  try {
    std::thread([path, pending] {
      std::optional<platform::FileInfo> info;
      common::run_reporting_panics([&] {
        if (auto queried = platform::query_file_info(path, platform::Links::DontFollow)) info = std::move(*queried);
      });
      {
        std::lock_guard lock(waiting().mutex);
        waiting().by_path.erase(path);
      }
      std::lock_guard lock(pending->mutex);
      pending->info = std::move(info);
      pending->done = true;
      pending->answered.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    all.by_path.erase(path);
    return nullptr;
  }
  return pending;
}

}  // namespace

MountPointQueries::MountPointQueries(const std::string& folder, const std::vector<std::string>& names,
                                     std::chrono::milliseconds wait)
    : deadline_(std::chrono::steady_clock::now() + wait) {
  for (const std::string& name : names) pending_.emplace(name, query_of(common::path_rules::join(folder, name)));
}

std::optional<platform::FileInfo> MountPointQueries::wait_for(const std::string& name) const {
  const auto found = pending_.find(name);
  if (found == pending_.end() || !found->second) return std::nullopt;
  Pending& pending = *found->second;
  std::unique_lock lock(pending.mutex);
  if (!pending.answered.wait_until(lock, deadline_, [&] { return pending.done; })) return std::nullopt;
  return pending.info;
}

}  // namespace fs_services
