// Thumbnails through the real command: made once at the cache's size, answered from the cache
// after, each of many calls at once answered once; the Windows build says it has none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <vector>

#include "fs_services/scoped_env.h"
#include "fs_services/viewing_fixture.h"

namespace {

class ThumbnailsTest : public test_support::ViewingCommandsTest {
 protected:
  test_support::Answer thumbnail(const std::string& path, std::uint64_t size) {
    return harness.call("get_thumbnail", Json{{"path", path}, {"size", size}});
  }
};

#ifndef _WIN32
TEST_F(ThumbnailsTest, PicturesAreMadeOnceAndAnsweredFromTheCache) {
  const test_support::ScopedEnv cache("XDG_CACHE_HOME", scratch.path("cache").c_str());
  std::vector<std::string> photos;
  for (const char* name : {"a.jpg", "b.png", "c.webp", "d.gif"}) {
    photos.push_back(scratch.path(name));
    const std::string command = "convert -size 640x480 -seed 3 plasma:fractal '" + photos.back() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  // Every picture twice at once: each call answered once, the same file for the same picture.
  std::vector<std::future<test_support::Answer>> calls;
  for (int round = 0; round < 2; ++round) {
    for (const auto& photo : photos) calls.push_back(std::async(std::launch::async, [&, photo] { return thumbnail(photo, 192); }));
  }
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const auto answer = calls[i].get();
    ASSERT_TRUE(answer.ok) << photos[i % photos.size()] << ": " << answer.error;
    EXPECT_EQ(answer.times, 1);
    const std::string file = answer.value.get<std::string>();
    EXPECT_TRUE(file.starts_with(scratch.path("cache/thumbnails/large/"))) << file;
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  }
  const auto first = thumbnail(photos[0], 192);
  const auto again = thumbnail(photos[0], 200);
  EXPECT_EQ(first.value, again.value);

  const auto no_picture = thumbnail(scratch.write("notes.png", "plain text"), 192);
  EXPECT_TRUE(no_picture.error.starts_with("Cannot read the picture: ")) << no_picture.error;
  EXPECT_EQ(thumbnail(scratch.path("missing.jpg"), 192).error, "File not found");
}
#else
TEST_F(ThumbnailsTest, TheBuildSaysItMakesNone) {
  EXPECT_EQ(thumbnail(scratch.write("a.jpg", "\xFF\xD8\xFF"), 192).error,
            "Pictures cannot be converted or made small in this build");
}
#endif

}  // namespace
