// How long the bridge's message reader holds the window's loop for one message whose arguments
// have many keys, side by side with the JSON library's own reader of the same text (into its
// sorted map, which is not quadratic).
//   message_parse_bench [KEYS...]
// KEYS defaults to 10000 40000 80000.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/ipc_message.h"

namespace {

using Clock = std::chrono::steady_clock;

// A call whose arguments hold `keys` distinct keys, and one repeated at the end.
std::string message_with_keys(long keys) {
  std::string text = R"({"id":1,"cmd":"read_directory","args":{)";
  for (long key = 0; key < keys; ++key) text += "\"key" + std::to_string(key) + "\":" + std::to_string(key) + ",";
  text += R"("key0":"last"}})";
  return text;
}

template <typename Read>
double milliseconds(Read&& read) {
  const auto start = Clock::now();
  read();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::strtol(argv[i], nullptr, 10));
  if (counts.empty()) counts = {10000, 40000, 80000};
  std::printf("%10s %12s %16s %16s\n", "keys", "bytes", "bridge ms", "library ms");
  for (const long keys : counts) {
    const std::string text = message_with_keys(keys);
    bool read_back = false;
    const double ours = milliseconds([&] {
      const auto request = shell::parse_ipc_message(text);
      read_back = request && request->args && request->args->size() == static_cast<std::size_t>(keys);
    });
    const double library = milliseconds(
        [&] { read_back = read_back && nlohmann::json::parse(text)["args"].size() == static_cast<std::size_t>(keys); });
    if (!read_back) {
      std::fprintf(stderr, "the message of %ld keys was not read back whole\n", keys);
      return 1;
    }
    std::printf("%10ld %12zu %16.1f %16.1f\n", keys, text.size(), ours, library);
  }
  return 0;
}
