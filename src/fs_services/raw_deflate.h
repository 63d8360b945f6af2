// Deflating and checksumming data held in memory, of any size: zlib's own calls count in
// 32 bits, so the data goes through them in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "common/result.h"

namespace fs_services {

// The most zlib takes or gives in one call.
inline constexpr std::size_t zlib_piece_limit = std::numeric_limits<std::uint32_t>::max();

// Raw deflate data (no header) of `input` at `level`, handed to zlib in pieces of at most
// `piece` bytes; fails with zlib's reason.
Result<std::string> raw_deflate(std::string_view input, int level, std::size_t piece = zlib_piece_limit);

// The CRC-32 of `data`, as zip entries carry it.
std::uint32_t crc32_of(std::string_view data);

}  // namespace fs_services
