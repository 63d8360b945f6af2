#include "shell/answer_text_check.h"

#include <cstdint>
#include <cstring>

#include "common/utf8.h"

namespace shell {
namespace {

constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
constexpr std::uint64_t low_bits = 0x0101010101010101ULL;

// True when each of the eight bytes of `word` is ASCII other than NUL.
bool plain_ascii(std::uint64_t word) { return ((word | ((word - low_bits) & ~word)) & high_bits) == 0; }

bool is_non_ascii(char byte) { return static_cast<unsigned char>(byte) >= 0x80; }

}  // namespace

bool is_valid_answer_text(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    for (std::uint64_t word; end - at >= 8; at += 8) {
      std::memcpy(&word, at, sizeof word);
      if (!plain_ascii(word)) break;
    }
    for (; at < end && !is_non_ascii(*at); ++at) {
      if (*at == '\0') return false;
    }
    // A sequence never holds an ASCII byte, so a run of other bytes is checked on its own.
    const char* const run = at;
    while (at < end && is_non_ascii(*at)) ++at;
    if (!common::is_valid_utf8(std::string_view(run, static_cast<std::size_t>(at - run)))) return false;
  }
  return true;
}

}  // namespace shell
