#include "fs_services/file_preview.h"

#include <utility>

#include "common/base64.h"
#include "common/path_rules.h"
#include "fs_services/text_case.h"
#include "platform/file_info.h"
#include "platform/file_read.h"
#include "platform/pictures.h"

namespace fs_services {
namespace {

// Reads at most `max_bytes` from the file at `path`.
Result<std::string> read_beginning(const std::string& path, std::uint64_t max_bytes) {
  if (!platform::path_exists(path)) return fail("File not found");
  auto bytes = platform::read_file(path, max_bytes);
  if (!bytes) return fail(bytes.error().within("Cannot read file: "));
  return bytes;
}

// The text after the last "." of the file name; none when the only "." leads the name.
std::optional<std::string> extension_of(const std::string& path) {
  const std::string name = common::path_rules::file_name(path);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

// Pictures the web view cannot draw, by lower-case extension.
bool needs_conversion(const std::string& path) {
  const auto extension = extension_of(path);
  if (!extension) return false;
  const std::string lowered = lower_case(*extension);
  return lowered == "tif" || lowered == "tiff";
}

// Twice the widest preview panel: sharp on a high-density screen too.
constexpr int kConvertedPreviewEdge = 1000;

}  // namespace

Result<TextPreview> get_file_content_preview(const std::string& path, std::uint64_t max_bytes) {
  const std::uint64_t with_next = max_bytes == platform::whole_file ? max_bytes : max_bytes + 1;
  auto bytes = read_beginning(path, with_next);
  if (!bytes) return fail(bytes.error());
  const bool cut = bytes->size() > max_bytes;
  if (cut) bytes->resize(static_cast<std::size_t>(max_bytes));
  return decode_text(*bytes, cut);
}

std::string image_mime_type(const std::string& path) {
  static const std::pair<const char*, const char*> types[] = {
      {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},   {"png", "image/png"},    {"gif", "image/gif"},
      {"bmp", "image/bmp"},  {"svg", "image/svg+xml"}, {"ico", "image/x-icon"}, {"webp", "image/webp"},
  };
  if (const auto extension = extension_of(path)) {
    const std::string lowered = lower_case(*extension);
    for (const auto& [known, type] : types) {
      if (lowered == known) return type;
    }
  }
  return "application/octet-stream";
}

Result<std::string> get_image_preview_base64(const std::string& path, std::uint64_t max_bytes) {
  const auto info = platform::query_file_info(path, platform::Links::Follow);
  if (!info) return fail("File not found");
  // Its beginning alone would be a broken picture.
  const bool too_long = info->kind == platform::FileKind::File && info->size > max_bytes;
  // Else the web view would decode it whole: too large, only a reduced decode is sent.
  const auto reduce = needs_conversion(path) || too_long ? platform::pictures::Reduce::Always
                                                         : platform::pictures::Reduce::WhenTooLarge;
  auto png = platform::pictures::image_as_png(path, kConvertedPreviewEdge, reduce);
  if (!png) return fail(png.error());
  if (*png) return "data:image/png;base64," + common::base64_encode(**png);
  auto bytes = read_beginning(path, max_bytes);
  if (!bytes) return fail(bytes.error());
  return "data:" + image_mime_type(path) + ";base64," + common::base64_encode(*bytes);
}

}  // namespace fs_services
