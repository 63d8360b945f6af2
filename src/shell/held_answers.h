// Answers too large to pass to the page as a script argument: the shell keeps each one under an
// address that only the asking page is told, and the page fetches it once from the app scheme,
// so the bytes reach the page's JSON reader without first becoming a script string.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// From this many bytes of JSON text an answer is held and fetched rather than passed along.
inline constexpr std::size_t held_answer_min_bytes = 64 * 1024;

// Where held answers are fetched from, under the app origin.
inline constexpr std::string_view held_answer_prefix = "/.shell/answer/";

class HeldAnswers {
 public:
  // Keeps `text` until it is taken; answers the path (under the app origin) to fetch it from,
  // ending in 128 random bits so that it cannot be guessed.
  std::string hold(std::string text);
  // The text held under `path`, handed out once; nothing for any other path.
  std::optional<std::string> take(std::string_view path);
  // Forgets every held text (the document that was told about them is gone).
  void clear() { texts_.clear(); }
  bool empty() const { return texts_.empty(); }

 private:
  std::map<std::string, std::string, std::less<>> texts_;  // path → text
};

}  // namespace shell
