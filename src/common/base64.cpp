/*
 * Encodes bytes three at a time, spelling the 24 bits of a group as four alphabet letters; a tail
 * of one or two bytes is filled with zero bits and padded with "=".
 */
#include "common/base64.h"

#include <cstdint>

namespace common {

std::string base64_encode(std::string_view bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  encoded.reserve((bytes.size() + 2) / 3 * 4);
  // Goes through unsigned char, since a negative char would sign-extend and spill ones over the
  // group's other bytes.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const std::uint32_t group = (byte(at) << 16) | (byte(at + 1) << 8) | byte(at + 2);
    encoded += alphabet[(group >> 18) & 0x3F];
    encoded += alphabet[(group >> 12) & 0x3F];
    encoded += alphabet[(group >> 6) & 0x3F];
    encoded += alphabet[group & 0x3F];
  }
  const std::size_t rest = bytes.size() - at;
  if (rest > 0) {
    const std::uint32_t group = (byte(at) << 16) | (rest == 2 ? byte(at + 1) << 8 : 0);
    encoded += alphabet[(group >> 18) & 0x3F];
    encoded += alphabet[(group >> 12) & 0x3F];
    encoded += rest == 2 ? alphabet[(group >> 6) & 0x3F] : '=';
    encoded += '=';
  }
  return encoded;
}

}  // namespace common
