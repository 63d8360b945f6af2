// Small UTF-8 helpers: validity, cutting by code points, repairing invalid bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Appends the UTF-8 form of `code_point` (at most U+10FFFF, not a surrogate) to `out`.
void append_utf8(std::string& out, std::uint32_t code_point);

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// The first `max_code_points` code points of valid UTF-8 `text` (all of it when shorter).
std::string truncate_code_points(std::string_view text, std::size_t max_code_points);

// `text` with every ill-formed sequence (each maximal subpart) replaced by one U+FFFD.
std::string repair_utf8(std::string_view text);

// Length in bytes of the longest prefix of `text`, at most `max_bytes`, that ends on a
// character boundary of valid UTF-8.
std::size_t utf8_prefix_length(std::string_view text, std::size_t max_bytes);
