#include "shell/answer_pieces.h"

#include <cstring>

namespace shell {
namespace {

// Where the string that opens at `quote` ends: the index of its closing quote.
std::size_t end_of_string(std::string_view text, std::size_t quote) {
  for (std::size_t at = quote + 1;; ++at) {
    const void* found = std::memchr(text.data() + at, '"', text.size() - at);
    if (found == nullptr) return text.size();
    at = static_cast<const char*>(found) - text.data();
    std::size_t backslashes = 0;
    while (text[at - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return at;
  }
}

std::string piece_of(std::string_view elements) {
  std::string piece;
  piece.reserve(elements.size() + 2);
  piece += '[';
  piece += elements;
  piece += ']';
  return piece;
}

}  // namespace

std::vector<std::string> answer_pieces(std::string_view all, std::size_t piece_bytes) {
  std::vector<std::string> pieces;
  if (all.size() <= piece_bytes || !all.starts_with('[') || !all.ends_with(']')) {
    pieces.emplace_back(all);
    return pieces;
  }
  const std::size_t end = all.size() - 1;  // the array's closing bracket
  std::size_t begin = 1;                   // the first element of the piece under way
  std::size_t depth = 0;                   // of brackets and braces inside the array
  for (std::size_t at = 1; at < end; ++at) {
    switch (all[at]) {
      case '"': at = end_of_string(all, at); break;
      case '[':
      case '{': ++depth; break;
      case ']':
      case '}': --depth; break;
      case ',':
        if (depth == 0 && at - begin >= piece_bytes) {
          pieces.push_back(piece_of(all.substr(begin, at - begin)));
          begin = at + 1;
        }
        break;
      default: break;
    }
  }
  pieces.push_back(piece_of(all.substr(begin, end - begin)));
  return pieces;
}

}  // namespace shell
