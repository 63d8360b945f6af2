/*
 * Gathers a folder's changes on a worker thread and hands them to `notify` in batches. The loop in
 * `run` reports what is due, then waits for events no longer than the debouncer allows, and `note`
 * records what arrived. The pending paths and the debouncer are used by that thread alone once it
 * runs, so they need no lock.
 */
#include "shell/folder_watcher.h"

#include <atomic>
#include <cstdio>
#include <set>
#include <thread>
#include <utility>

#include "platform/folder_events.h"
#include "shell/change_debouncer.h"

namespace shell {
namespace {

std::string entry_path(const std::string& folder, const platform::FolderChange& change) {
  if (change.name.empty()) return folder;
  return folder.ends_with('/') ? folder + change.name : folder + "/" + change.name;
}

}  // namespace

struct FolderWatcher::State {
  std::string folder;
  std::unique_ptr<platform::FolderEvents> events;
  ChangeDebouncer debouncer;
  Notify notify;
  std::atomic<bool> stopping = false;
  std::vector<std::string> pending;
  std::set<std::string> pending_names;
  std::thread thread;

  State(std::string folder, std::unique_ptr<platform::FolderEvents> events, std::chrono::milliseconds delay,
        Notify notify)
      : folder(std::move(folder)), events(std::move(events)), debouncer(delay), notify(std::move(notify)) {}

  void note(const platform::FolderChange& change, ChangeDebouncer::Clock::time_point now) {
    std::string path = entry_path(folder, change);
    // The set drops repeats while the vector keeps the order: changes to a, b, a are reported as
    // a, b.
    if (pending_names.insert(path).second) pending.push_back(std::move(path));
    debouncer.note_change(now);
  }

  void run() {
    while (!stopping) {
      auto now = ChangeDebouncer::Clock::now();
      if (debouncer.take_due(now)) {
        pending_names.clear();
        notify(std::exchange(pending, {}));
        continue;
      }
      std::optional<std::chrono::milliseconds> timeout;
      // Rounded up, since 0.4 ms left would otherwise become a wait of 0 and the loop would spin
      // until the due time.
      if (auto due = debouncer.due()) timeout = std::chrono::ceil<std::chrono::milliseconds>(*due - now);
      auto changes = events->wait(timeout);
      if (!changes) {
        std::fprintf(stderr, "watching %s stopped: %s\n", folder.c_str(), changes.error().text.c_str());
        return;
      }
      now = ChangeDebouncer::Clock::now();
      for (const auto& change : *changes) note(change, now);
    }
  }
};

FolderWatcher::FolderWatcher(std::unique_ptr<State> state) : state_(std::move(state)) {}

FolderWatcher::~FolderWatcher() {
  state_->stopping = true;
  // The flag is set first so that the woken loop sees it and ends; paths still pending are dropped
  // unreported.
  state_->events->interrupt();
  // Waits for a running `notify`, which must therefore not destroy the watcher itself: a thread
  // cannot join itself.
  state_->thread.join();
}

Result<std::unique_ptr<FolderWatcher>> FolderWatcher::start(const std::string& path, std::chrono::milliseconds delay,
                                                            Notify notify) {
  auto events = platform::FolderEvents::open(path);
  if (!events) return fail(events.error());
  auto state = std::make_unique<State>(path, std::move(*events), delay, std::move(notify));
  state->thread = std::thread([raw = state.get()] { raw->run(); });
  return std::unique_ptr<FolderWatcher>(new FolderWatcher(std::move(state)));
}

}  // namespace shell
