// A PNG whose header claims a size its few bytes of data do not hold: what a decoder that trusts
// the header would allocate the whole of.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace test_support {

inline std::uint32_t png_crc(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline std::string png_big_endian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

inline std::string png_chunk(std::string_view type, std::string_view data) {
  const std::string body = std::string(type) + std::string(data);
  return png_big_endian(static_cast<std::uint32_t>(data.size())) + body + png_big_endian(png_crc(body));
}

// An 8-bit RGB PNG of `width` × `height` whose only data is one empty row, compressed.
inline std::string png_claiming(std::uint32_t width, std::uint32_t height) {
  const std::string header = png_big_endian(width) + png_big_endian(height) + std::string("\x08\x02\x00\x00\x00", 5);
  // A zlib stream of one stored block holding the filter byte of a first row.
  const std::string data("\x78\x01\x01\x01\x00\xFE\xFF\x00\x00\x01\x00\x01", 12);
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) + png_chunk("IDAT", data) +
         png_chunk("IEND", "");
}

}  // namespace test_support
