// Thumbnails through the real command: made once at the cache's size, answered from the cache
// after, each of many calls at once answered once, a picture that cannot be read not decoded
// again, waits that never hold the threads of listing; the Windows build says it has none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <vector>

#include "fs_services/scoped_env.h"
#include "fs_services/viewing_fixture.h"
#include "support/claimed_png.h"
#ifndef _WIN32
#include "support/hung_mount.h"
#endif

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
    for (const auto& photo : photos)
      calls.push_back(std::async(std::launch::async, [&, photo] { return thumbnail(photo, 192); }));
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
// Broken, or with a header claiming a size no decode may hold: either is answered at once after.
TEST_F(ThumbnailsTest, APictureThatCannotBeReadIsNotDecodedAgain) {
  const test_support::ScopedEnv cache("XDG_CACHE_HOME", scratch.path("cache").c_str());
  const std::pair<std::string, const char*> cases[] = {
      {scratch.write("broken.jpg", "\xFF\xD8\xFF\xE0 no picture after all"), "Cannot read the picture: "},
      {scratch.write("claiming.png", test_support::png_claiming(935'820, 854'554)),
       "Cannot read the picture: at 935820 × 854554 pixels it is too large to decode"},
  };
  for (const auto& [picture, reason] : cases) {
    SCOPED_TRACE(picture);
    const auto first = thumbnail(picture, 96);
    EXPECT_TRUE(first.error.starts_with(reason)) << first.error;
    for (const std::uint64_t size : {96, 96, 400}) {
      EXPECT_EQ(thumbnail(picture, size).error,
                "Cannot read the picture: it could not be read before, and it has not changed since");
    }
  }
}

// Thumbnails of pictures on a share that stopped answering wait as long as it does; the
// folders shown meanwhile are still listed.
TEST(ThumbnailLane, WaitingThumbnailsNeverHoldTheThreadsOfListing) {
  test_support::ScratchFolder scratch;
  const test_support::ScopedEnv cache("XDG_CACHE_HOME", scratch.path("cache").c_str());
  dispatch::CommandTable table;
  fs_services::add_viewing_commands(table);
  fs_services::add_file_system_commands(table);
  constexpr std::size_t kThreadsPerLane = 2;
  test_support::CommandHarness harness(std::move(table), kThreadsPerLane);
  test_support::HungMount share(scratch.make_folder("share"));
  ASSERT_TRUE(share.mounted()) << "the tests run as root, with /dev/fuse";
  scratch.write("local/notes.txt", "kept");

  std::vector<test_support::PendingCall> thumbnails;
  for (int i = 0; i < 4 * static_cast<int>(kThreadsPerLane); ++i) {
    thumbnails.push_back(harness.send(
        "get_thumbnail", Json{{"path", scratch.path("share/photo " + std::to_string(i) + ".jpg")}, {"size", 96}}));
  }
  const auto listed = harness.call("read_directory", Json{{"path", scratch.path("local")}, {"showHidden", false}});
  ASSERT_TRUE(listed.ok) << listed.error;
  EXPECT_NE(listed.value.dump().find("notes.txt"), std::string::npos) << listed.value.dump();
  for (const auto& waiting : thumbnails) EXPECT_FALSE(waiting.answered());

  share.release();
  for (const auto& waiting : thumbnails) {
    const auto answer = waiting.wait();
    EXPECT_EQ(answer.times, 1);
    EXPECT_FALSE(answer.ok);
  }
}
#else
TEST_F(ThumbnailsTest, TheBuildSaysItMakesNone) {
  EXPECT_EQ(thumbnail(scratch.write("a.jpg", "\xFF\xD8\xFF"), 192).error,
            "Pictures cannot be converted or made small in this build");
}
#endif

}  // namespace
