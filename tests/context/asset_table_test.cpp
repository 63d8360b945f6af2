/*
 * Checks the embedded files from two sides: the real table against the folder it was built from,
 * and small hand-made tables for cases the real one may not hold. Exact lookup through get is kept
 * apart from answer_asset_request, which decodes the path and falls back towards the main page.
 * Hand-made tables start as plain text, are compressed with brotli and sorted by key, and are then
 * read back through the same two calls. The last test covers the MIME type that goes with a path.
 */
#include "context/asset_table.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/codec/brotli_codec.h"
#include "context/mime_types.h"

namespace {

namespace fs = std::filesystem;
using context::EmbeddedAsset;
using context::EmbeddedAssetTable;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Binary mode keeps line endings as they are on disk. A file that can't be opened gives an empty
// vector, not an error.
std::vector<std::uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Has to name the folder whose files were embedded, since the tests compare the two byte for byte.
const fs::path kBuiltPage = FM_EMBEDDED_ASSET_DIR;

TEST(EmbeddedAssets, HoldEveryBuiltFileUnderItsUrlPathWithItsExactBytes) {
  std::set<std::string> on_disk;
  for (const auto& entry : fs::recursive_directory_iterator(kBuiltPage)) {
    // generic_string writes "/" between folders on any platform, so a file app-icons/folder.png
    // becomes the key "/app-icons/folder.png".
    if (entry.is_regular_file()) on_disk.insert("/" + fs::relative(entry.path(), kBuiltPage).generic_string());
  }
  const EmbeddedAssetTable table = context::embedded_assets();
  std::set<std::string> embedded;
  for (const EmbeddedAsset& asset : table.entries()) {
    embedded.insert(std::string(asset.key));
    const auto plain = table.get(asset.key);
    ASSERT_TRUE(plain.has_value()) << asset.key;
    // The leading slash is cut off first: joining a path with an absolute one would drop
    // kBuiltPage and read from the root.
    EXPECT_EQ(*plain, file_bytes(kBuiltPage / asset.key.substr(1))) << asset.key;
  }
  // Comparing whole sets catches both a built file that was not embedded and an embedded key with
  // no file behind it.
  EXPECT_EQ(embedded, on_disk);
  // The comparison above would also hold for a build that lacks these pages and images, so they
  // are asked for by name.
  for (const char* key : {"/index.html", "/ghost.html", "/logo.png", "/app-icons/mascot.png", "/app-icons/folder.png",
                          "/app-icons/folder-mascot.png"}) {
    EXPECT_TRUE(embedded.contains(key)) << key;
  }
}

// get takes the key exactly as stored, with no added slash and no fallback page; only requests,
// tested next, are lenient.
TEST(EmbeddedAssets, GetOfAnUnknownKeyYieldsNothing) {
  const EmbeddedAssetTable table = context::embedded_assets();
  EXPECT_FALSE(table.get("/nothing-here.js"));
  EXPECT_FALSE(table.get("index.html"));  // keys begin with "/"
  EXPECT_FALSE(table.get(""));
}

TEST(EmbeddedAssets, RequestsFallBackToTheMainPage) {
  const EmbeddedAssetTable table = context::embedded_assets();
  const auto main_page = file_bytes(kBuiltPage / "index.html");
  const auto ghost_page = file_bytes(kBuiltPage / "ghost.html");
  // "/ghost" finds its page by adding ".html", the part from "#" on is ignored, and "%67" decodes
  // to "g". An unknown path gets the main page instead of an error.
  const struct {
    const char* path;
    const std::vector<std::uint8_t>& body;
  } cases[] = {
      {"/", main_page},
      {"", main_page},
      {"/index.html", main_page},
      {"/no/such/page", main_page},
      {"/ghost.html", ghost_page},
      {"/ghost", ghost_page},
      {"/ghost.html#My%20tab", ghost_page},
      {"/%67host.html", ghost_page},
      {"ghost.html", ghost_page},
  };
  for (const auto& c : cases) {
    const auto response = context::answer_asset_request(table, c.path);
    ASSERT_TRUE(response.has_value()) << c.path;
    EXPECT_EQ(response->body, c.body) << c.path;
    EXPECT_EQ(response->mime_type, "text/html") << c.path;
  }
  const auto logo = context::answer_asset_request(table, "/logo.png");
  ASSERT_TRUE(logo.has_value());
  EXPECT_EQ(logo->mime_type, "image/png");
  EXPECT_EQ(logo->body, file_bytes(kBuiltPage / "logo.png"));
}

// A small table of our own, to see each fallback step and a corrupt stream on its own.
class HandMadeTable : public ::testing::Test {
 protected:
  void add(std::string key, std::vector<std::uint8_t> stream) {
    keys_.push_back(std::move(key));
    streams_.push_back(std::move(stream));
  }
  void add_text(std::string key, std::string_view text) {
    add(std::move(key), *context::brotli_compress(bytes_of(text)));
  }
  // Builds the entries afresh on each call, so files added since the last call are included and
  // none appears twice. Sorting by key lets a test add its files in any order.
  EmbeddedAssetTable table() {
    entries_.clear();
    for (std::size_t i = 0; i < keys_.size(); ++i) entries_.push_back({keys_[i], streams_[i]});
    std::ranges::sort(entries_, {}, &EmbeddedAsset::key);
    return EmbeddedAssetTable(entries_);
  }
  std::string answer(std::string_view path) {
    const auto response = context::answer_asset_request(table(), path);
    return response ? text_of(response->body) : "<none>";
  }

 private:
  std::vector<std::string> keys_;
  std::vector<std::vector<std::uint8_t>> streams_;
  std::vector<EmbeddedAsset> entries_;
};

// An exact key wins over the one with ".html", so "/about" gives "bare about". "/docs" has neither
// and gives its index page, while "/docs/missing" goes to the main page, not to the index of the
// folder above it.
TEST_F(HandMadeTable, TriesThePathThenHtmlThenIndexThenTheMainPage) {
  add_text("/index.html", "main");
  add_text("/docs/index.html", "docs");
  add_text("/about.html", "about");
  add_text("/about", "bare about");
  add_text("/a b.txt", "spaced");
  const struct {
    const char* path;
    const char* body;
  } cases[] = {
      {"/about", "bare about"}, {"/about.html", "about"}, {"/docs", "docs"},    {"/docs/", "docs"},
      {"/a%20b.txt", "spaced"}, {"/a b.txt", "spaced"},   {"/missing", "main"}, {"/docs/missing", "main"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer(c.path), c.body) << c.path;
}

TEST_F(HandMadeTable, ACorruptStreamCountsAsMissing) {
  add_text("/index.html", "main");
  // The text is long and repetitive, and half of its compressed stream ends before the stream is
  // complete.
  auto truncated = *context::brotli_compress(bytes_of(std::string(5000, 'x') + "tail"));
  truncated.resize(truncated.size() / 2);
  add("/truncated.js", truncated);
  auto trailing = *context::brotli_compress(bytes_of("body"));
  // Here the stream itself is whole, so the decoder has to refuse input left over after its end.
  trailing.push_back(0);
  add("/trailing.js", trailing);
  add("/garbage.js", bytes_of("not brotli at all"));
  for (const char* key : {"/truncated.js", "/trailing.js", "/garbage.js"}) {
    EXPECT_FALSE(table().get(key)) << key;
    EXPECT_EQ(answer(key), "main") << key;
  }
}

// The main page is the last fallback; without it a miss has no answer at all, even for "/".
TEST_F(HandMadeTable, WithoutAMainPageAMissIsNotFound) {
  add_text("/app.js", "code");
  EXPECT_EQ(answer("/app.js"), "code");
  EXPECT_EQ(answer("/other.js"), "<none>");
  EXPECT_EQ(answer("/"), "<none>");
}

// An empty file is present with no bytes, which has to stay distinct from a missing one.
TEST_F(HandMadeTable, AnEmptyFileRoundTrips) {
  add_text("/empty.txt", "");
  const auto plain = table().get("/empty.txt");
  ASSERT_TRUE(plain.has_value());
  EXPECT_TRUE(plain->empty());
}

// Letter case is ignored, and only a dot in the last part of the path counts: "/v1.2/LICENSE" has
// no extension. Such paths and unknown extensions get the general binary type.
TEST(AssetMimeTypes, FollowTheExtension) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html"},
      {"/A.HTML", "text/html"},
      {"/assets/index-1x.js", "text/javascript"},
      {"/assets/index.css", "text/css"},
      {"/logo.png", "image/png"},
      {"/i.svg", "image/svg+xml"},
      {"/m.json", "application/json"},
      {"/f.woff2", "font/woff2"},
      {"/favicon.ico", "image/vnd.microsoft.icon"},
      {"/LICENSE", "application/octet-stream"},
      {"/v1.2/LICENSE", "application/octet-stream"},
      {"/x.unknown", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(context::mime_type_for_path(c.path), c.type) << c.path;
}

}  // namespace
