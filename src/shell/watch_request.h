// What a page asks to watch: one folder, by absolute path, reported after a quiet delay on one
// of its channels. Only one folder at a time: recursive watching is refused.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "common/json.h"
#include "common/result.h"

namespace shell {

// The longest quiet delay a page may ask for: a day.
inline constexpr std::uint64_t longest_delay_ms = 24ull * 60 * 60 * 1000;

struct WatchRequest {
  std::string folder;
  std::chrono::milliseconds delay{0};
  std::uint64_t channel = 0;
};

// Reads the watch command's {paths: [folder], options: {recursive?, delayMs}, onEvent}.
Result<WatchRequest> read_watch_request(const Json& args);

}  // namespace shell
