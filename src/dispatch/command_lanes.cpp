/*
 * Routes a command to the runtime of its lane. Stores are also kept on a list of names until they
 * are done, lanes that reach the file system hand over the scope's volumes for the cap, and the
 * others go to a plain runtime. `finish_stores` reads the list of names to tell what is left when
 * its limit has passed.
 */
#include "dispatch/command_lanes.h"

#include "common/panic.h"

namespace dispatch {

CommandLanes::CommandLanes(std::size_t max_threads)
    : item_changes_(max_threads),
      file_work_(max_threads),
      walks_(max_threads),
      thumbnails_(max_threads),
      request_(max_threads),
      download_(max_threads) {}

void CommandLanes::spawn(const CommandRow& row, ChangeScope scope, std::function<void()> task) {
  switch (row.runs) {
    case Runs::Stores: spawn_store(row.name, std::move(task)); return;
    case Runs::FileWork:
    case Runs::Walks:
    case Runs::Thumbnails:
    case Runs::Download: volume_capped_lane(row.runs).spawn(scope.volumes, std::move(task)); return;
    // Runs::OnLoop and Runs::ItemChanges end here too, and `lane` panics on them.
    default: lane(row.runs).spawn(std::move(task)); return;
  }
}

void CommandLanes::spawn_store(const std::string& name, std::function<void()> task) {
  std::list<std::string>::iterator entry;
  {
    std::lock_guard lock(stores_mutex_);
    // Listed before it is queued, because the task may end before `stores_.spawn` returns and
    // needs an entry to erase. Iterators of a std::list stay valid while other entries come and
    // go.
    entry = stores_not_done_.insert(stores_not_done_.end(), name);
  }
  const auto done = [this, entry] {
    std::lock_guard lock(stores_mutex_);
    stores_not_done_.erase(entry);
  };
  try {
    stores_.spawn([task = std::move(task), done] {
      common::run_reporting_panics(task);
      done();
    });
  } catch (...) {
    // Nothing was queued, so the name must go, or `finish_stores` would report a command that
    // never runs.
    done();
    throw;
  }
}

std::vector<std::string> CommandLanes::finish_stores(std::chrono::milliseconds limit) {
  if (stores_.wait_until_idle_for(limit)) return {};
  // The last store may end between the timeout and this lock, so the list can be empty here too.
  std::lock_guard lock(stores_mutex_);
  return {stores_not_done_.begin(), stores_not_done_.end()};
}

common::TaskRuntime& CommandLanes::lane(Runs runs) {
  switch (runs) {
    case Runs::Keyring: return keyring_;
    case Runs::Request: return request_;
    case Runs::FileWork:
    case Runs::Walks:
    case Runs::Thumbnails:
    case Runs::Download:
    case Runs::Stores:
    case Runs::ItemChanges:
    case Runs::OnLoop: break;
  }
  common::panic("a command was sent to a lane not its own");
}

VolumeCappedRuntime& CommandLanes::volume_capped_lane(Runs runs) {
  switch (runs) {
    case Runs::FileWork: return file_work_;
    case Runs::Walks: return walks_;
    case Runs::Thumbnails: return thumbnails_;
    case Runs::Download: return download_;
    case Runs::Keyring:
    case Runs::Request:
    case Runs::Stores:
    case Runs::ItemChanges:
    case Runs::OnLoop: break;
  }
  common::panic("a command was sent to a lane not its own");
}

}  // namespace dispatch
