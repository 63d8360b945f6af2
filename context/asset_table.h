// The page's files, brotli-compressed and compiled into the program, keyed by URL path.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace context {

struct EmbeddedAsset {
  std::string_view key;                  // URL path, beginning with "/"
  std::span<const std::uint8_t> brotli;  // one complete brotli stream of the file
};

class EmbeddedAssetTable {
 public:
  // `entries` must be sorted by key (the generator writes them so) and outlive the table.
  explicit EmbeddedAssetTable(std::span<const EmbeddedAsset> entries) : entries_(entries) {}
  // The plain bytes of `key`, or none when the key is unknown or its stream is corrupt.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
  std::span<const EmbeddedAsset> entries() const { return entries_; }

 private:
  std::span<const EmbeddedAsset> entries_;
};

struct AssetResponse {
  std::vector<std::uint8_t> body;
  std::string mime_type;
};

// Answers a request path of the application's origin with its fallbacks: the path, then
// path + ".html", then path + "/index.html", then "/index.html". The path is percent-decoded
// first and an empty path means "/index.html". None only if all miss.
std::optional<AssetResponse> answer_asset_request(const EmbeddedAssetTable& table, std::string_view request_path);

// The table generated from the built page at build time.
EmbeddedAssetTable embedded_assets();

}  // namespace context
