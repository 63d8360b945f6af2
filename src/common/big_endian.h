// Unsigned 32-bit numbers in network byte order, as the length prefixes of frames carry them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

inline void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The number in the first four bytes of `bytes`, which must hold at least four.
inline std::uint32_t get_u32(std::string_view bytes) {
  std::uint32_t value = 0;
  for (int at = 0; at < 4; ++at) value = (value << 8) | static_cast<unsigned char>(bytes[at]);
  return value;
}

}  // namespace common
