// Pictures made small and the thumbnail cache, on pictures ImageMagick makes, checked with its
// `identify` and with md5sum as another program of the desktop would read them.
#include "platform/pictures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/big_endian.h"
#include "fs_services/scoped_env.h"
#include "platform/file_read.h"
#include "support/scratch_folder.h"

namespace {

namespace pictures = platform::pictures;

// What a shell command prints, without the last line break.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  while (const auto count = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, count);
  EXPECT_EQ(pclose(pipe), 0) << command;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string make_picture(const test_support::ScratchFolder& scratch, const std::string& name, const char* size) {
  const std::string path = scratch.path(name);
  output_of(std::string("convert -size ") + size + " -seed 7 plasma:fractal '" + path + "'");
  return path;
}

// Width and height from a PNG's header.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& png) {
  if (png.size() < 24 || png.compare(12, 4, "IHDR") != 0) return {0, 0};
  return {common::get_u32(std::string_view(png).substr(16)), common::get_u32(std::string_view(png).substr(20))};
}

TEST(PicturesTest, PicturesAreFittedIntoTheEdgeAndNeverEnlarged) {
  test_support::ScratchFolder scratch;
  const struct {
    const char* name;
    const char* size;
    int edge;
    std::pair<std::uint32_t, std::uint32_t> expected;
  } cases[] = {
      {"wide.jpg", "1200x800", 300, {300, 200}},
      {"tall.tiff", "400x1000", 100, {40, 100}},
      {"small.png", "100x50", 300, {100, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto png = pictures::image_as_png(make_picture(scratch, c.name, c.size), c.edge);
    ASSERT_TRUE(png) << png.error().text;
    EXPECT_EQ(png_size(*png), c.expected);
  }
  const auto broken = pictures::image_as_png(scratch.write("broken.jpg", "no picture"), 100);
  EXPECT_TRUE(!broken && broken.error().text.starts_with("Cannot read the picture: ")) << (broken ? "" : broken.error().text);
  // Refused at once: a pipe under a picture's name would hold the decoder for good.
  const std::string pipe = scratch.path("pipe.jpg");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const auto from_pipe = pictures::image_as_png(pipe, 100);
  ASSERT_FALSE(from_pipe);
  EXPECT_EQ(from_pipe.error().text, std::string("Cannot read the picture: ") + platform::kNotARegularFile);
}

TEST(PicturesTest, EdgesAreTheCacheSizes) {
  const std::pair<int, int> cases[] = {{1, 128}, {128, 128}, {129, 256}, {300, 512}, {1024, 1024}, {5000, 1024}};
  for (const auto& [shown, cached] : cases) EXPECT_EQ(pictures::thumbnail_edge(shown), cached) << shown;
}

TEST(PicturesTest, ThumbnailsAreKeptAsTheDesktopKeepsThem) {
  test_support::ScratchFolder scratch;
  const test_support::ScopedEnv cache("XDG_CACHE_HOME", scratch.path("cache").c_str());
  const std::string photo = make_picture(scratch, "photo with space.jpg", "1500x1000");
  EXPECT_FALSE(pictures::cached_thumbnail(photo, 200));

  const auto made = pictures::make_thumbnail(photo, 200);
  ASSERT_TRUE(made) << made.error().text;
  const std::string uri = "file://" + scratch.path("photo%20with%20space.jpg");
  EXPECT_EQ(*made, scratch.path("cache/thumbnails/large/") + output_of("printf %s '" + uri + "' | md5sum | cut -c1-32") + ".png");
  const auto mtime = std::filesystem::last_write_time(photo);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(mtime).time_since_epoch()).count();
  EXPECT_EQ(output_of("identify -format '%w %h %[Thumb::URI] %[Thumb::MTime]' '" + *made + "'"),
            "256 171 " + uri + " " + std::to_string(seconds));
  EXPECT_EQ(std::filesystem::status(*made).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(pictures::cached_thumbnail(photo, 256), *made);

  // A changed picture gets a new thumbnail.
  const utimbuf later{seconds + 60, seconds + 60};
  ASSERT_EQ(utime(photo.c_str(), &later), 0);
  EXPECT_FALSE(pictures::cached_thumbnail(photo, 256));
  ASSERT_TRUE(pictures::make_thumbnail(photo, 256));
  EXPECT_EQ(pictures::cached_thumbnail(photo, 256), *made);

  // Shown in the cache's own folder, a thumbnail is not made small again.
  EXPECT_EQ(pictures::cached_thumbnail(*made, 128), *made);
  EXPECT_EQ(pictures::make_thumbnail(*made, 128), *made);
  EXPECT_FALSE(std::filesystem::exists(scratch.path("cache/thumbnails/normal")));

  const auto missing = pictures::make_thumbnail(scratch.path("missing.jpg"), 128);
  EXPECT_EQ(missing ? "" : missing.error().text, "File not found");
  const auto no_picture = pictures::make_thumbnail(scratch.write("text.png", "no picture"), 128);
  EXPECT_TRUE(!no_picture && no_picture.error().text.starts_with("Cannot read the picture: "));
}

}  // namespace
