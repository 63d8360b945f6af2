// Builds the bytes of Windows shortcut files for tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace test_support {

struct LnkSpec {
  std::optional<std::string> id_list{};          // raw item-ID bytes of the target list
  std::optional<std::string> local_base_path{};  // link information with a volume and base path
  std::string common_path_suffix{};
  std::optional<std::string> name{};           // string data before the relative path
  std::optional<std::string> relative_path{};  // UTF-8; written as UTF-16LE or as ANSI bytes
  bool unicode = true;
  bool force_no_link_info = false;
};

// Offsets, from the start of the file, of fields that tests corrupt (no target list assumed).
inline constexpr std::size_t lnk_header_size = 0x4C;
inline constexpr std::size_t lnk_info_size_at = lnk_header_size;
inline constexpr std::size_t lnk_info_base_offset_at = lnk_header_size + 16;
inline constexpr std::size_t lnk_info_suffix_offset_at = lnk_header_size + 24;

inline void put_u16(std::string& bytes, std::uint32_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>((value >> 8) & 0xFF);
}

inline void put_u32(std::string& bytes, std::uint32_t value) {
  put_u16(bytes, value & 0xFFFF);
  put_u16(bytes, value >> 16);
}

inline void set_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
  std::string encoded;
  put_u32(encoded, value);
  bytes.replace(at, 4, encoded);
}

// UTF-16LE code units of UTF-8 `text` (well-formed input assumed).
inline std::string utf16le(const std::string& text) {
  std::string units;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t code_point = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) code_point = (code_point << 6) | (text[at + i] & 0x3F);
    at += length;
    if (code_point >= 0x10000) {
      put_u16(units, 0xD800 + ((code_point - 0x10000) >> 10));
      put_u16(units, 0xDC00 + ((code_point - 0x10000) & 0x3FF));
    } else {
      put_u16(units, code_point);
    }
  }
  return units;
}

inline std::string lnk_bytes(const LnkSpec& spec) {
  std::uint32_t flags = 0;
  if (spec.id_list) flags |= 1u << 0;
  if (spec.local_base_path) flags |= 1u << 1;
  if (spec.name) flags |= 1u << 2;
  if (spec.relative_path) flags |= 1u << 3;
  if (spec.unicode) flags |= 1u << 7;
  if (spec.force_no_link_info) flags |= 1u << 8;

  std::string bytes;
  put_u32(bytes, lnk_header_size);
  bytes += std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
  put_u32(bytes, flags);
  bytes.resize(lnk_header_size, '\0');  // attributes, times, size, icon, show command, hot key

  if (spec.id_list) {
    put_u16(bytes, static_cast<std::uint32_t>(spec.id_list->size()));
    bytes += *spec.id_list;
  }
  if (spec.local_base_path) {
    constexpr std::uint32_t info_header = 0x1C;
    std::string volume;
    put_u32(volume, 0x11);  // size, drive type, serial number, label offset, empty label
    put_u32(volume, 3);
    put_u32(volume, 0x1234);
    put_u32(volume, 0x10);
    volume += '\0';
    const auto base_at = static_cast<std::uint32_t>(info_header + volume.size());
    const auto suffix_at = static_cast<std::uint32_t>(base_at + spec.local_base_path->size() + 1);
    const auto total = static_cast<std::uint32_t>(suffix_at + spec.common_path_suffix.size() + 1);
    put_u32(bytes, total);
    put_u32(bytes, info_header);
    put_u32(bytes, 1);  // volume ID and local base path
    put_u32(bytes, info_header);
    put_u32(bytes, base_at);
    put_u32(bytes, 0);
    put_u32(bytes, suffix_at);
    bytes += volume;
    bytes += *spec.local_base_path + '\0';
    bytes += spec.common_path_suffix + '\0';
  }
  for (const auto* text : {&spec.name, &spec.relative_path}) {
    if (!*text) continue;
    const std::string encoded = spec.unicode ? utf16le(**text) : **text;
    put_u16(bytes, static_cast<std::uint32_t>(spec.unicode ? encoded.size() / 2 : encoded.size()));
    bytes += encoded;
  }
  put_u32(bytes, 0);  // terminal block of the extra data
  return bytes;
}

}  // namespace test_support
