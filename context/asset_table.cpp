/*
 * Looks up compiled-in page files by binary search and unpacks them anew on each request. A URL
 * path becomes up to four candidate keys, and the first that yields bytes is the answer.
 */
#include "context/asset_table.h"

#include <algorithm>
#include <string>

#include "common/percent_coding.h"
#include "context/codec/brotli_codec.h"
#include "context/mime_types.h"

namespace context {

std::optional<std::vector<std::uint8_t>> EmbeddedAssetTable::get(std::string_view key) const {
  // lower_bound gives the first key not less than the wanted one, so equality still has to be
  // checked.
  const auto found = std::ranges::lower_bound(entries_, key, {}, &EmbeddedAsset::key);
  if (found == entries_.end() || found->key != key) return std::nullopt;
  return brotli_decompress(found->brotli);
}

std::optional<AssetResponse> answer_asset_request(const EmbeddedAssetTable& table, std::string_view request_path) {
  // The query and fragment never name a file; cut them before decoding so that an escaped
  // "?" or "#" in a file name survives.
  request_path = request_path.substr(0, request_path.find_first_of("?#"));
  std::string key = common::percent_decode(request_path);
  if (key.empty()) key = "/index.html";
  if (key.front() != '/') key.insert(key.begin(), '/');
  const std::string without_slash = key.ends_with('/') ? key.substr(0, key.size() - 1) : key;
  // "/docs/" tries "/docs/", "/docs/.html", "/docs/index.html", then "/index.html". The type
  // follows the candidate found, not the request.
  for (const std::string& candidate : {key, key + ".html", without_slash + "/index.html", std::string("/index.html")}) {
    if (auto body = table.get(candidate)) {
      return AssetResponse{std::move(*body), std::string(mime_type_for_path(candidate))};
    }
  }
  return std::nullopt;
}

}  // namespace context
