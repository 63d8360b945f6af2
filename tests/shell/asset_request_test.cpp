/*
 * Checks how a page's request for a local media file becomes an answer, one stage per test: the
 * address is decoded to an absolute path, the path is resolved to a real file of a media type, a
 * Range header is turned into a status and a slice, and headers are built from that slice. The
 * last test runs the stages after decoding together through answer_media_request. Tests that need
 * real files make them in a scratch folder of their own; the others are plain tables of inputs and
 * expected results.
 */
#include "shell/asset_request.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "context/mime_types.h"
#include "shell/posix/media_answer.h"
#include "support/scratch_folder.h"

namespace {

using shell::answer_range;
using shell::asset_path_of;
using shell::resolve_media_file;

// The query and fragment are cut off and the rest is percent-decoded. A path that isn't absolute
// after decoding, holds a zero byte, or comes under another host or scheme gives none. The row
// with %25%2B shows that decoding happens once: it yields "100%+more", with the plus sign kept.
TEST(AssetPath, DecodesTheAddressThePageBuilds) {
  const struct {
    const char* uri;
    std::optional<std::string> path;
  } cases[] = {
      // encodeURIComponent of the path, as the page writes it
      {"asset://localhost/%2Fhome%2Fu%2F.hidden%2Fa%20b.png", "/home/u/.hidden/a b.png"},
      {"asset://localhost/%2Ftmp%2F%D1%84%D0%BE%D1%82%D0%BE.jpg", "/tmp/фото.jpg"},
      {"asset://localhost/%2Ftmp%2F100%25%2Bmore.webm", "/tmp/100%+more.webm"},
      {"asset://localhost/%2Ftmp%2Fx.png?cache=1", "/tmp/x.png"},
      {"asset://localhost/%2Ftmp%2Fx.png#top", "/tmp/x.png"},
      {"asset://localhost//tmp/x.png", "/tmp/x.png"},
      {"asset://localhost/relative.png", std::nullopt},
      {"asset://localhost/", std::nullopt},
      {"asset://localhost/%2Ftmp%2Fx%00.png", std::nullopt},
      {"asset://elsewhere/%2Ftmp%2Fx.png", std::nullopt},
      {"app://localhost/%2Ftmp%2Fx.png", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(asset_path_of(c.uri), c.path) << c.uri;
}

// The type hangs on the extension of the last path component, whatever its letter case. So
// "/a/.png" is an image though nothing precedes the dot, while "/a.png/id_rsa" has no type, as its
// dot belongs to the folder.
TEST(MediaTypes, OnlyImagesVideosAndSounds) {
  const struct {
    const char* path;
    std::optional<std::string_view> type;
  } cases[] = {
      {"/a/photo.PNG", "image/png"},    {"/a/p.jfif", "image/jpeg"},    {"/a/v.webm", "video/webm"},
      {"/a/v.mkv", "video/x-matroska"}, {"/a/v.MP4", "video/mp4"},      {"/a/s.mp3", "audio/mpeg"},
      {"/a/i.svg", "image/svg+xml"},    {"/a/notes.txt", std::nullopt}, {"/a/page.html", std::nullopt},
      {"/a/id_rsa", std::nullopt},      {"/a/.png", "image/png"},       {"/a.png/id_rsa", std::nullopt},
      {"/a/data.json", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(context::media_type_for_path(c.path), c.type) << c.path;
}

// Links are followed before the verdict, so both the path served and its type are those of the
// target: link.jpg is answered as image/png because it leads to pic.png.
TEST(MediaFile, ServesRegularMediaFilesOnly) {
  test_support::ScratchFolder scratch;
  const std::string image = scratch.write(".hidden/pic.png", "png");
  const std::string key = scratch.write(".ssh/id_ed25519", "secret");
  scratch.write("notes.txt", "text");
  scratch.make_folder("folder.png");
  std::filesystem::create_symlink(image, scratch.path("link.jpg"));
  // This link has an image's name but leads to a file with no media type. Judging by the requested
  // name alone would serve the key's contents.
  std::filesystem::create_symlink(key, scratch.path("key.png"));
  std::filesystem::create_symlink(scratch.path("notes.txt"), scratch.path("notes.png"));
  std::filesystem::create_symlink(scratch.path("gone.png"), scratch.path("dangling.png"));
  // The name passes as a video, but the target is a device that never runs out of bytes, so the
  // file kind has to be checked as well as the name.
  std::filesystem::create_symlink("/dev/zero", scratch.path("endless.webm"));
  ASSERT_EQ(mkfifo(scratch.path("pipe.webm").c_str(), 0600), 0);  // opening it would block

  const struct {
    std::string path;
    std::optional<std::string> served;  // the real file, or none
    int status;                         // when refused
    const char* type;
  } cases[] = {
      {image, image, 0, "image/png"},
      {scratch.path(".hidden/../.hidden/pic.png"), image, 0, "image/png"},
      {scratch.path("link.jpg"), image, 0, "image/png"},  // the target's own type
      {key, std::nullopt, 403, ""},
      {scratch.path("notes.txt"), std::nullopt, 403, ""},
      {scratch.path("missing.txt"), std::nullopt, 403, ""},  // no probing of non-media names
      {scratch.path("missing.png"), std::nullopt, 404, ""},
      {scratch.path("dangling.png"), std::nullopt, 404, ""},
      {scratch.path("key.png"), std::nullopt, 403, ""},
      {scratch.path("notes.png"), std::nullopt, 403, ""},
      {scratch.path("folder.png"), std::nullopt, 403, ""},
      {scratch.path("pipe.webm"), std::nullopt, 403, ""},
      {scratch.path("endless.webm"), std::nullopt, 403, ""},
      {"/dev/null.png", std::nullopt, 404, ""},
  };
  // The status shows the order of the checks. A name without a media type is refused with 403
  // whether or not the file exists, and only a media name can learn from a 404 that nothing is
  // there, as missing.txt and missing.png show.
  for (const auto& c : cases) {
    const auto file = resolve_media_file(c.path);
    if (c.served) {
      // An ASSERT leaves the test at the first failure, which keeps the lines below from reading a
      // result that holds an error. The streamed file.error() is evaluated only when the assertion
      // fails.
      ASSERT_TRUE(file.has_value()) << c.path << " refused with " << file.error();
      EXPECT_EQ(file->path, *c.served) << c.path;
      EXPECT_EQ(file->content_type, c.type) << c.path;
    } else {
      ASSERT_FALSE(file.has_value()) << c.path << " served";
      EXPECT_EQ(file.error(), c.status) << c.path;
    }
  }
}

// Both ends of a range are inclusive, so "bytes=0-99" is 100 bytes. "bytes=-200" means the last
// 200: offset 1000 - 200 = 800. Ends beyond the file are clamped, so "bytes=990-5000" gives 1000 -
// 990 = 10 bytes, and a suffix longer than the file gives all of it, still as 206. A start at or
// past the size is 416, which makes every well-formed range on an empty file unsatisfiable,
// whereas a header that can't be read is ignored and answered with 200.
TEST(ByteRanges, AnswerEachFormOfTheHeader) {
  const struct {
    std::optional<std::string_view> header;
    std::uint64_t size;
    int status;
    std::uint64_t offset, length;
    const char* content_range;
  } cases[] = {
      {std::nullopt, 1000, 200, 0, 1000, ""},
      {"bytes=0-99", 1000, 206, 0, 100, "bytes 0-99/1000"},
      {"bytes=100-", 1000, 206, 100, 900, "bytes 100-999/1000"},
      {"bytes=0-", 1000, 206, 0, 1000, "bytes 0-999/1000"},
      {"bytes=-200", 1000, 206, 800, 200, "bytes 800-999/1000"},
      {"bytes=-5000", 1000, 206, 0, 1000, "bytes 0-999/1000"},
      {"bytes=990-5000", 1000, 206, 990, 10, "bytes 990-999/1000"},
      {"bytes=999-999", 1000, 206, 999, 1, "bytes 999-999/1000"},
      {"Bytes = 5 - 9", 1000, 206, 5, 5, "bytes 5-9/1000"},
      // nothing satisfiable
      {"bytes=1000-", 1000, 416, 0, 0, "bytes */1000"},
      {"bytes=1000-1200", 1000, 416, 0, 0, "bytes */1000"},
      {"bytes=-0", 1000, 416, 0, 0, "bytes */1000"},
      {"bytes=0-", 0, 416, 0, 0, "bytes */0"},
      {"bytes=-10", 0, 416, 0, 0, "bytes */0"},
      // malformed or unsupported: the whole file
      {"bytes=9-5", 1000, 200, 0, 1000, ""},
      {"bytes=0-1,5-6", 1000, 200, 0, 1000, ""},
      {"bytes=-", 1000, 200, 0, 1000, ""},
      {"bytes=a-b", 1000, 200, 0, 1000, ""},
      {"bytes=+1-2", 1000, 200, 0, 1000, ""},
      {"bytes=1", 1000, 200, 0, 1000, ""},
      {"items=0-1", 1000, 200, 0, 1000, ""},
      {"bytes 0-1", 1000, 200, 0, 1000, ""},
      {"bytes=99999999999999999999-", 1000, 200, 0, 1000, ""},
      {"", 1000, 200, 0, 1000, ""},
  };
  for (const auto& c : cases) {
    const auto answer = answer_range(c.header, c.size);
    // A missing header and an empty one are separate rows, so the missing one gets a label of its
    // own in failure messages.
    const std::string label(c.header.value_or("(none)"));
    EXPECT_EQ(answer.status, c.status) << label;
    EXPECT_EQ(answer.slice.offset, c.offset) << label;
    EXPECT_EQ(answer.slice.length, c.length) << label;
    EXPECT_EQ(answer.content_range, c.content_range) << label;
  }
}

// Names are compared exactly, letter case included, and the first match wins. A missing header
// comes back as "(absent)", which keeps it apart from one that is present with an empty value.
std::string header_value(const shell::HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return "(absent)";
}

TEST(AssetHeaders, DescribeTheSliceSent) {
  const std::string origin = "app://localhost";
  // Bytes 10 to 19 inclusive are 19 - 10 + 1 = 10 bytes, so Content-Length is that of the slice,
  // while the total of 100 appears only in Content-Range.
  const auto partial = shell::media_headers(answer_range("bytes=10-19", 100), "video/webm", origin);
  EXPECT_EQ(header_value(partial, "Content-Type"), "video/webm");
  EXPECT_EQ(header_value(partial, "Content-Length"), "10");
  EXPECT_EQ(header_value(partial, "Content-Range"), "bytes 10-19/100");
  EXPECT_EQ(header_value(partial, "Accept-Ranges"), "bytes");
  EXPECT_EQ(header_value(partial, "Access-Control-Allow-Origin"), origin);

  const auto whole = shell::media_headers(answer_range(std::nullopt, 100), "image/png", origin);
  EXPECT_EQ(header_value(whole, "Content-Length"), "100");
  EXPECT_EQ(header_value(whole, "Content-Range"), "(absent)");
  // Accept-Ranges is sent with the whole file too, which tells the page that it may ask for parts
  // later.
  EXPECT_EQ(header_value(whole, "Accept-Ranges"), "bytes");

  const auto unsatisfiable = shell::media_headers(answer_range("bytes=200-", 100), "image/png", origin);
  EXPECT_EQ(header_value(unsatisfiable, "Content-Length"), "0");
  EXPECT_EQ(header_value(unsatisfiable, "Content-Range"), "bytes */100");

  // Refusals name the allowed origin as well; without that header a cross-origin page could not
  // read even the status.
  const auto refused = shell::refusal_headers(origin);
  EXPECT_EQ(header_value(refused, "Content-Length"), "0");
  EXPECT_EQ(header_value(refused, "Content-Type"), "(absent)");
  EXPECT_EQ(header_value(refused, "Access-Control-Allow-Origin"), origin);
}

// A file is handed over exactly when the status is 200 or 206. An empty file without a range is
// still a success with an open file and length 0, unlike the 416 that a range on it would get. The
// pipe must be refused without a blocking open, or the test would hang here.
TEST(MediaAnswer, OpensTheFileForTheSliceItSends) {
  test_support::ScratchFolder scratch;
  const std::string clip = scratch.write("clip.webm", std::string(100, 'v'));
  const std::string empty = scratch.write("empty.png", "");
  scratch.write("notes.txt", "text");
  ASSERT_EQ(mkfifo(scratch.path("pipe.webm").c_str(), 0600), 0);

  const struct {
    std::string path;
    std::optional<std::string_view> range;
    int status;
    bool has_file;
    std::uint64_t offset, length;
    const char* content_type;  // "(absent)" for answers without content
  } cases[] = {
      {clip, std::nullopt, 200, true, 0, 100, "video/webm"},
      {clip, "bytes=90-", 206, true, 90, 10, "video/webm"},
      {clip, "bytes=100-", 416, false, 0, 0, "(absent)"},
      {empty, std::nullopt, 200, true, 0, 0, "image/png"},
      {scratch.path("notes.txt"), std::nullopt, 403, false, 0, 0, "(absent)"},
      {scratch.path("pipe.webm"), std::nullopt, 403, false, 0, 0, "(absent)"},
      {scratch.path("gone.webm"), "bytes=0-", 404, false, 0, 0, "(absent)"},
  };
  for (const auto& c : cases) {
    const auto answer = shell::answer_media_request(c.path, c.range, "app://localhost");
    EXPECT_EQ(answer.status, c.status) << c.path;
    EXPECT_EQ(answer.file.valid(), c.has_file) << c.path;
    EXPECT_EQ(answer.slice.offset, c.offset) << c.path;
    EXPECT_EQ(answer.slice.length, c.length) << c.path;
    EXPECT_EQ(header_value(answer.headers, "Content-Type"), c.content_type) << c.path;
    EXPECT_EQ(header_value(answer.headers, "Access-Control-Allow-Origin"), "app://localhost") << c.path;
  }
}

}  // namespace
