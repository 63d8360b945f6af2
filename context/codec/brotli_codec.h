// Whole-buffer brotli compression, shared by the build's table generator and the table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace context {

// One complete brotli stream of `plain` at the highest quality; none if the encoder fails.
std::optional<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> plain);

// The bytes of one whole brotli stream; none if it is corrupt, truncated or followed by more bytes.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream);

}  // namespace context
