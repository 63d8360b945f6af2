// Build tool: compresses every file under a folder with brotli and writes a C++ source that
// defines `context::embedded_assets()` over them, keyed by their URL path.
//
//   embed_assets OUTPUT.cpp FOLDER
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "context/codec/brotli_codec.h"

namespace {

namespace fs = std::filesystem;

struct Asset {
  std::string key;
  std::vector<std::uint8_t> compressed;
};

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The key as a C++ string literal; URL paths may hold any byte of a file name.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f || c == '?') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::vector<std::uint8_t> compress_or_throw(const std::vector<std::uint8_t>& plain) {
  auto stream = context::brotli_compress(plain);
  if (!stream) throw std::runtime_error("brotli compression failed");
  return std::move(*stream);
}

std::vector<Asset> collect(const fs::path& root) {
  std::vector<Asset> assets;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    assets.push_back(
        {"/" + fs::relative(entry.path(), root).generic_string(), compress_or_throw(read_file(entry.path()))});
  }
  std::ranges::sort(assets, {}, &Asset::key);
  return assets;
}

std::string render(const std::vector<Asset>& assets) {
  std::ostringstream out;
  out << "// Generated at build time from the built page; do not edit.\n"
         "#include <cstdint>\n\n#include \"context/asset_table.h\"\n\nnamespace context {\nnamespace {\n\n";
  for (std::size_t i = 0; i < assets.size(); ++i) {
    out << "constexpr std::uint8_t kAsset" << i << "[] = {";
    for (std::size_t b = 0; b < assets[i].compressed.size(); ++b) {
      out << (b % 24 == 0 ? "\n" : "") << static_cast<unsigned>(assets[i].compressed[b]) << ',';
    }
    out << "\n};\n";
  }
  out << "\nconstexpr EmbeddedAsset kAssets[] = {\n";
  for (std::size_t i = 0; i < assets.size(); ++i) {
    out << "    {" << quoted(assets[i].key) << ", kAsset" << i << "},\n";
  }
  if (assets.empty()) out << "    {\"\", {}},\n";  // a C++ array cannot be empty
  out << "};\n\n}  // namespace\n\nEmbeddedAssetTable embedded_assets() {\n"
      << "  return EmbeddedAssetTable(std::span<const EmbeddedAsset>(kAssets, " << assets.size() << "));\n"
      << "}\n\n}  // namespace context\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_assets OUTPUT.cpp FOLDER\n";
    return 2;
  }
  try {
    const std::string source = render(collect(argv[2]));
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << source;
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "embed_assets: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
