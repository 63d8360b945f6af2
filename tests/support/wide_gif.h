// A GIF whose screen is large and whose one frame is a single pixel: a few dozen bytes that its
// loader decodes only when closed (it waits for more than that to tell the format), filling the
// whole screen then. Inside a QuickTime image ("idat" atom), the wrapper decodes it so too.
#pragma once

#include <cstdint>
#include <string>

namespace test_support {

inline std::string gif_little_endian(std::uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline std::string gif_with_screen(std::uint16_t width, std::uint16_t height) {
  // Screen, a global table of two colours, black and white.
  std::string gif = "GIF89a" + gif_little_endian(width) + gif_little_endian(height) + std::string("\x80\0\0", 3) +
                    std::string("\0\0\0\xFF\xFF\xFF", 6);
  // A one-pixel frame at the corner.
  gif += "," + gif_little_endian(0) + gif_little_endian(0) + gif_little_endian(1) + gif_little_endian(1) +
         std::string(1, '\0');
  // Codes of three bits, first bit lowest: clear (4), colour 0, end (5).
  gif += std::string("\x02\x02\x44\x01\x00", 5);
  return gif + ";";
}

inline std::string quicktime_image_of(const std::string& picture) {
  const auto length = static_cast<std::uint32_t>(picture.size() + 8);
  return std::string{static_cast<char>(length >> 24), static_cast<char>(length >> 16), static_cast<char>(length >> 8),
                     static_cast<char>(length)} +
         "idat" + picture;
}

}  // namespace test_support
