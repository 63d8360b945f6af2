/*
 * Works out the answer to a request for a local media file: which file, which bytes and which
 * headers. asset_path_of takes the path out of the address, resolve_media_file follows it to the
 * real file or gives an HTTP error status, answer_range chooses the status and bytes, and
 * media_headers describes that choice. refusal_headers covers answers without a body. No function
 * here reads the file's contents or keeps state between calls.
 */
#include "shell/asset_request.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "common/ascii_case.h"
#include "common/percent_coding.h"
#include "context/mime_types.h"

namespace shell {
namespace {

constexpr std::string_view kAssetPrefix = "asset://localhost/";

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A whole run of decimal digits as a number; nothing for anything else or an overflow.
std::optional<std::uint64_t> parse_count(std::string_view text) {
  if (text.empty() || !std::ranges::all_of(text, [](unsigned char c) { return std::isdigit(c) != 0; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// What one range specification asks for, before it is held against the file's size.
struct RequestedRange {
  std::optional<std::uint64_t> first;  // none: a suffix of `last` bytes
  std::optional<std::uint64_t> last;   // none: to the end
};

// "bytes=500-" sets only `first`, "bytes=-500" only `last`. Another unit, several ranges, a bad
// number or a reversed range gives nothing, and answer_range then answers as if there were no
// header.
std::optional<RequestedRange> parse_range(std::string_view header) {
  const auto equals = header.find('=');
  if (equals == std::string_view::npos || !common::ascii_iequals(trim(header.substr(0, equals)), "bytes")) {
    return std::nullopt;
  }
  const std::string_view spec = trim(header.substr(equals + 1));
  if (spec.find(',') != std::string_view::npos) return std::nullopt;
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view first_text = trim(spec.substr(0, dash));
  const std::string_view last_text = trim(spec.substr(dash + 1));
  RequestedRange range;
  if (!first_text.empty()) {
    range.first = parse_count(first_text);
    if (!range.first) return std::nullopt;
  }
  if (!last_text.empty()) {
    range.last = parse_count(last_text);
    if (!range.last) return std::nullopt;
  }
  if (!range.first && !range.last) return std::nullopt;
  if (range.first && range.last && *range.last < *range.first) return std::nullopt;
  return range;
}

std::string content_range_of(ByteSlice slice, std::uint64_t size) {
  // The end is inclusive: offset 0 and length 100 of 1000 bytes give "bytes 0-99/1000". The slice
  // must hold at least one byte, or the end would fall before the start; answer_range refuses such
  // ranges first.
  return "bytes " + std::to_string(slice.offset) + "-" + std::to_string(slice.offset + slice.length - 1) + "/" +
         std::to_string(size);
}

void add_cross_origin(HeaderList& headers, std::string_view page_origin) {
  headers.emplace_back("Access-Control-Allow-Origin", std::string(page_origin));
  // fetch() from the page may read these only when they are exposed.
  headers.emplace_back("Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Length");
}

}  // namespace

std::optional<std::string> decode_media_path(std::string_view encoded) {
  std::string path = common::percent_decode(encoded);
  // Tested after decoding, so that "%2F" counts as a slash and "%00" as a NUL, which would cut the
  // path short in system calls.
  if (!path.starts_with('/') || path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

std::optional<std::string> asset_path_of(std::string_view uri) {
  if (!uri.starts_with(kAssetPrefix)) return std::nullopt;
  const std::string_view encoded = uri.substr(kAssetPrefix.size());
  // The query and fragment go before decoding, so an encoded "?" or "#" stays part of the file's
  // name. The prefix has already taken one slash, so the path must bring its own: "%2Fa.png" after
  // it gives "/a.png".
  return decode_media_path(encoded.substr(0, encoded.find_first_of("?#")));
}

tl::expected<MediaFile, int> resolve_media_file(const std::string& path) {
  // The name alone decides first: a path of no media type gets 403 whether or not the file exists.
  if (!context::media_type_for_path(path)) return tl::unexpected(403);
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) return tl::unexpected(error == std::errc::permission_denied ? 403 : 404);
  // A media name must not lead to a file of another kind (a link "a.png" to a private key).
  const auto type = context::media_type_for_path(real.native());
  // A failed check also answers false here, so it ends in 403 like a folder does. The type
  // reported is that of the real file, not of the link's name.
  if (!type || !std::filesystem::is_regular_file(real, error)) return tl::unexpected(403);
  return MediaFile{real.native(), std::string(*type)};
}

RangeAnswer answer_range(std::optional<std::string_view> range_header, std::uint64_t size) {
  const RangeAnswer whole{200, ByteSlice{0, size}, {}};
  if (!range_header) return whole;
  const auto range = parse_range(*range_header);
  if (!range) return whole;

  ByteSlice slice;
  if (!range->first) {
    // No byte can be sent for a suffix of zero bytes or from an empty file; 416 then tells only
    // the size.
    if (*range->last == 0 || size == 0) return RangeAnswer{416, {}, "bytes */" + std::to_string(size)};
    // A suffix longer than the file means all of it: "bytes=-500" of 200 bytes gives offset 0 and
    // length 200.
    slice.length = std::min(*range->last, size);
    slice.offset = size - slice.length;
  } else {
    if (*range->first >= size) return RangeAnswer{416, {}, "bytes */" + std::to_string(size)};
    slice.offset = *range->first;
    // `size` is above zero once `first` is below it, so `size - 1` cannot wrap. "bytes=900-2000"
    // of 1000 bytes ends at 999, a length of 100.
    const std::uint64_t last = std::min(range->last.value_or(size - 1), size - 1);
    slice.length = last - slice.offset + 1;
  }
  return RangeAnswer{206, slice, content_range_of(slice, size)};
}

HeaderList media_headers(const RangeAnswer& answer, std::string_view content_type, std::string_view page_origin) {
  HeaderList headers;
  // A 416 has an empty slice, so its length goes out as 0 and there is no content to give a type
  // for.
  if (answer.status != 416) headers.emplace_back("Content-Type", std::string(content_type));
  headers.emplace_back("Content-Length", std::to_string(answer.slice.length));
  headers.emplace_back("Accept-Ranges", "bytes");
  if (!answer.content_range.empty()) headers.emplace_back("Content-Range", answer.content_range);
  add_cross_origin(headers, page_origin);
  return headers;
}

HeaderList refusal_headers(std::string_view page_origin) {
  HeaderList headers{{"Content-Length", "0"}};
  add_cross_origin(headers, page_origin);
  return headers;
}

}  // namespace shell
