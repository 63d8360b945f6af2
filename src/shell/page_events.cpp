/*
 * Carries named events to the scripts of one page. Until a document has loaded, send queues them;
 * document_loaded then replays the queue through the same send, and an event without a listener by
 * then is dropped.
 */
#include "shell/page_events.h"

#include "shell/ipc_message.h"

namespace shell {

void PageEvents::document_committed() {
  loaded_ = false;
  listeners_.clear();
}

void PageEvents::document_loaded() {
  loaded_ = true;
  // loaded_ is already true and the queue moved out, so the replayed sends run scripts instead of
  // growing the list being walked.
  auto kept = std::move(kept_);
  kept_.clear();
  for (const auto& [event, payload] : kept) send(event, payload);
}

void PageEvents::send(const std::string& event, const Json& payload) {
  if (!loaded_) {
    if (kept_.size() == max_kept_events) kept_.erase(kept_.begin());
    kept_.emplace_back(event, payload);
    return;
  }
  std::vector<std::uint64_t> ids;
  for (const auto& [id, name] : listeners_) {
    if (name == event) ids.push_back(id);
  }
  if (!ids.empty()) run_script_(event_script(event, payload, ids));
}

void PageEvents::add_listener(const std::string& event, std::uint64_t id) { listeners_[id] = event; }

void PageEvents::remove_listener(std::uint64_t id) { listeners_.erase(id); }

}  // namespace shell
