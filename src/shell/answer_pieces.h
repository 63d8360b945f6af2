// A large answer goes to the page in pieces, so that handing one piece over overlaps with the
// page reading the one before.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// About how many bytes of JSON text a piece of an answer holds.
inline constexpr std::size_t answer_piece_bytes = 512 * 1024;

// The JSON `text` of an array cut after whole elements into arrays of at least `piece_bytes`
// (the last one may be smaller) whose elements, joined in order, are the array's. Any other
// text, and an array no longer than `piece_bytes`, is one piece as it is. `text` is valid JSON.
std::vector<std::string> answer_pieces(std::string_view text, std::size_t piece_bytes);

}  // namespace shell
