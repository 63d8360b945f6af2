#include "fs_services/shell_link_reader.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "common/utf8.h"
#include "platform/file_read.h"

namespace fs_services::shell_link {
namespace {

constexpr std::uint32_t header_size = 0x4C;
constexpr std::array<unsigned char, 16> link_class_id = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                         0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Link flags of the header.
constexpr std::uint32_t has_link_target_id_list = 1u << 0;
constexpr std::uint32_t has_link_info = 1u << 1;
constexpr std::uint32_t has_name = 1u << 2;
constexpr std::uint32_t has_relative_path = 1u << 3;
constexpr std::uint32_t is_unicode = 1u << 7;
constexpr std::uint32_t force_no_link_info = 1u << 8;

// Flags of the link information.
constexpr std::uint32_t volume_id_and_local_base_path = 1u << 0;
constexpr std::uint32_t link_info_minimum_header = 0x1C;

// Everything a reader may need lies well inside this; larger files are not read further.
constexpr std::size_t largest_read = 1 << 20;

// Little-endian reads that refuse to look past the end.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  bool holds(std::size_t at, std::size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
  std::optional<std::uint32_t> u16(std::size_t at) const { return little_endian(at, 2); }
  std::optional<std::uint32_t> u32(std::size_t at) const { return little_endian(at, 4); }
  std::string_view view(std::size_t at, std::size_t count) const { return bytes_.substr(at, count); }

  // The NUL-terminated text starting at `at`, or none when no NUL follows inside the bytes.
  std::optional<std::string_view> c_string(std::size_t at) const {
    if (at >= bytes_.size()) return std::nullopt;
    const auto end = bytes_.find('\0', at);
    if (end == std::string_view::npos) return std::nullopt;
    return bytes_.substr(at, end - at);
  }

 private:
  std::optional<std::uint32_t> little_endian(std::size_t at, std::size_t count) const {
    if (!holds(at, count)) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes_[at + i]);
    return value;
  }

  std::string_view bytes_;
};

// UTF-16LE to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string from_utf16le(std::string_view bytes) {
  std::string out;
  const Bytes units(bytes);
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const std::uint32_t unit = *units.u16(at);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const auto next = units.u16(at + 2);
      if (next && *next >= 0xDC00 && *next <= 0xDFFF) {
        common::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (*next - 0xDC00));
        at += 2;
        continue;
      }
      common::append_utf8(out, 0xFFFD);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      common::append_utf8(out, 0xFFFD);
    } else {
      common::append_utf8(out, unit);
    }
  }
  return out;
}

bool is_plain_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// A text in the writer's code page. Which one that was is not recorded; ASCII passes as it
// is and other bytes are read as Latin-1 so that the result is always valid UTF-8.
std::string from_ansi(std::string_view bytes) {
  if (is_plain_ascii(bytes)) return std::string(bytes);
  std::string out;
  for (const char c : bytes) common::append_utf8(out, static_cast<unsigned char>(c));
  return out;
}

// Reads the link information block `info` (its own offsets count from its start).
Result<void> parse_link_info(const Bytes& info, bool ignored, ShellLink& link) {
  const auto info_header_size = info.u32(4);
  const auto info_flags = info.u32(8);
  const auto local_base_path_offset = info.u32(16);
  const auto common_path_suffix_offset = info.u32(24);
  if (!info_header_size || !info_flags || !local_base_path_offset || !common_path_suffix_offset ||
      *info_header_size < link_info_minimum_header || *info_header_size > info.size()) {
    return fail("bad link information header");
  }
  if (ignored || (*info_flags & volume_id_and_local_base_path) == 0) return {};
  const auto base = info.c_string(*local_base_path_offset);
  const auto suffix = info.c_string(*common_path_suffix_offset);
  if (!base || !suffix) return fail("bad local base path");
  link.local_base_path = from_ansi(*base);
  link.common_path_suffix = from_ansi(*suffix);
  return {};
}

// Reads one counted string of the string data at `at`, moving `at` past it.
Result<std::string> read_counted_string(const Bytes& file, std::size_t& at, bool unicode) {
  const auto count = file.u16(at);
  if (!count) return fail("truncated string data");
  const std::size_t length = std::size_t{*count} * (unicode ? 2 : 1);
  if (!file.holds(at + 2, length)) return fail("truncated string data");
  const auto text = file.view(at + 2, length);
  at += 2 + length;
  return unicode ? from_utf16le(text) : from_ansi(text);
}

}  // namespace

Result<ShellLink> parse(std::string_view bytes) {
  const Bytes file(bytes);
  if (file.u32(0) != header_size || !file.holds(0, header_size) ||
      file.view(4, link_class_id.size()) !=
          std::string_view(reinterpret_cast<const char*>(link_class_id.data()), link_class_id.size())) {
    return fail("not a shell link");
  }
  const std::uint32_t flags = *file.u32(20);
  std::size_t at = header_size;

  if (flags & has_link_target_id_list) {
    const auto id_list_size = file.u16(at);
    if (!id_list_size || !file.holds(at + 2, *id_list_size)) return fail("truncated target list");
    at += 2 + *id_list_size;
  }

  ShellLink link;
  if (flags & has_link_info) {
    const auto info_size = file.u32(at);
    if (!info_size || *info_size < link_info_minimum_header || !file.holds(at, *info_size)) {
      return fail("truncated link information");
    }
    auto parsed = parse_link_info(Bytes(file.view(at, *info_size)), (flags & force_no_link_info) != 0, link);
    if (!parsed) return fail(parsed.error());
    at += *info_size;
  }

  const bool unicode = (flags & is_unicode) != 0;
  if (flags & has_name) {
    auto name = read_counted_string(file, at, unicode);
    if (!name) return fail(name.error());
  }
  if (flags & has_relative_path) {
    auto relative = read_counted_string(file, at, unicode);
    if (!relative) return fail(relative.error());
    link.relative_path = std::move(*relative);
  }
  return link;
}

Result<ShellLink> read_file(const std::string& path) {
  // A pipe or a device under a link's name would hold the reader for good.
  auto stream = platform::open_regular_file(path);
  if (!stream) return fail("cannot be opened");
  std::string bytes(largest_read, '\0');
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), stream->get());
  if (std::ferror(stream->get())) return fail("cannot be read");
  bytes.resize(got);
  return parse(bytes);
}

}  // namespace fs_services::shell_link
