// The events of one window's page: the listeners its document registered, and the events sent
// before that document had loaded, kept for it. Free of any display: the window reports each
// document's start and load, and runs the scripts this makes. One thread, the window's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/json.h"

namespace shell {

// How many events a page that has not loaded yet gets kept; beyond that the oldest go.
inline constexpr std::size_t max_kept_events = 512;

class PageEvents {
 public:
  // Runs a script in the page that is shown.
  using RunScript = std::function<void(const std::string& script)>;

  explicit PageEvents(RunScript run_script) : run_script_(std::move(run_script)) {}

  // A new document is shown: the old one's listeners are gone with it, and events are kept
  // until it has loaded.
  void document_committed();
  // The document has loaded: the kept events reach its listeners, in the order they were sent.
  void document_loaded();
  // Hands `payload` to the page's listeners of `event` at once, or keeps it until the page has
  // loaded.
  void send(const std::string& event, const Json& payload);
  void add_listener(const std::string& event, std::uint64_t id);
  void remove_listener(std::uint64_t id);

 private:
  RunScript run_script_;
  bool loaded_ = false;
  std::vector<std::pair<std::string, Json>> kept_;
  std::map<std::uint64_t, std::string> listeners_;  // listener id → event name
};

}  // namespace shell
