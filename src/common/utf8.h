// Small UTF-8 helpers: validity, cutting by code points, repairing invalid bytes, and the
// three-byte form in which a lone UTF-16 surrogate of a Windows name is carried.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// Appends the UTF-8 form of `code_point` (at most U+10FFFF) to `out`; a surrogate gets the
// generalized three-byte form (ED A0..BF 80..BF), which is not valid UTF-8.
void append_utf8(std::string& out, std::uint32_t code_point);

// Length of the well-formed sequence starting at `at` of `text`, or 0 when it is ill-formed.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

// Length of the ill-formed sequence starting at `at` of `text`: its maximal subpart, at least 1.
std::size_t ill_formed_length(std::string_view text, std::size_t at);

// The surrogate whose generalized three-byte form starts at `at` of `text`, if one does.
std::optional<std::uint16_t> surrogate_at(std::string_view text, std::size_t at);

// The code point of the well-formed sequence of `length` bytes starting at `at` of `text`.
std::uint32_t decode_utf8(std::string_view text, std::size_t at, std::size_t length);

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// The first `max_code_points` code points of valid UTF-8 `text` (all of it when shorter).
std::string truncate_code_points(std::string_view text, std::size_t max_code_points);

// `text` with every ill-formed sequence (each maximal subpart) replaced by one U+FFFD.
std::string repair_utf8(std::string_view text);

// Length in bytes of the longest prefix of `text`, at most `max_bytes`, that ends on a
// character boundary of valid UTF-8.
std::size_t utf8_prefix_length(std::string_view text, std::size_t max_bytes);

// `text` as a message quotes it: whole when it is at most `max_bytes` long, else its head up to a
// character boundary and "…", so that a refusal of a huge text stays short.
std::string quoted_head(std::string_view text, std::size_t max_bytes = 200);

}  // namespace common
