// Text and image previews through the real commands, on real files.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "fs_services/viewing_fixture.h"
#include "support/system_error_text.h"

namespace {

const std::string replacement = "\xEF\xBF\xBD";

class FilePreviewTest : public test_support::ViewingCommandsTest {
 protected:
  test_support::Answer text_preview(const std::string& path, std::uint64_t max_bytes) {
    return harness.call("get_file_content_preview", Json{{"path", path}, {"maxBytes", max_bytes}});
  }
  test_support::Answer image_preview(const std::string& path, std::uint64_t max_bytes) {
    return harness.call("get_image_preview_base64", Json{{"path", path}, {"maxBytes", max_bytes}});
  }
};

TEST_F(FilePreviewTest, TextIsCutAtTheLimitAndRepaired) {
  const struct {
    const char* what;
    std::string contents;
    std::uint64_t max_bytes;
    std::string expected;
  } cases[] = {
      {"shorter than the limit", "hello\nworld", 5000, "hello\nworld"},
      {"one byte too long", std::string(5001, 'a'), 5000, std::string(5000, 'a')},
      {"two-byte character cut", std::string(4999, 'a') + "\xC3\xA9", 5000, std::string(4999, 'a') + replacement},
      {"three-byte character cut after two bytes", "ab\xE2\x82\xAC", 4, "ab" + replacement},
      {"whole character at the limit", "ab\xE2\x82\xAC", 5, "ab\xE2\x82\xAC"},
      {"invalid byte inside", "a\xFF" "b", 100, "a" + replacement + "b"},
      {"broken-off sequence inside", "a\xF0\x9F\x93" "b", 100, "a" + replacement + "b"},
      {"encoded surrogate, byte by byte", "\xED\xA0\x80", 100, replacement + replacement + replacement},
      {"nothing asked for", "abc", 0, ""},
      {"empty file", "", 10, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto answer = text_preview(scratch.write("file.txt", c.contents), c.max_bytes);
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value.get<std::string>(), c.expected);
  }
}

// A device and a named pipe in the file system are POSIX's.
#ifndef _WIN32
TEST_F(FilePreviewTest, ReadsNoMoreThanTheLimit) {
  // An endless device and a pipe nobody writes to would hold a whole-file read forever.
  const auto endless = text_preview("/dev/zero", 3);
  ASSERT_TRUE(endless.ok) << endless.error;
  EXPECT_EQ(endless.value.get<std::string>(), std::string(3, '\0'));

  const std::string pipe = scratch.path("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const auto from_pipe = image_preview(pipe, 10'000'000);
  ASSERT_TRUE(from_pipe.ok) << from_pipe.error;
  EXPECT_EQ(from_pipe.value.get<std::string>(), "data:application/octet-stream;base64,");
}
#endif

TEST_F(FilePreviewTest, MissingAndUnreadablePathsFail) {
  const std::string folder = scratch.make_folder("folder.png");
  for (const auto& command : {"get_file_content_preview", "get_image_preview_base64"}) {
    SCOPED_TRACE(command);
    const auto missing = harness.call(command, Json{{"path", scratch.path("missing")}, {"maxBytes", 10}});
    EXPECT_EQ(missing.error, "File not found");
    const auto of_folder = harness.call(command, Json{{"path", folder}, {"maxBytes", 0}});
    EXPECT_TRUE(test_support::answers_system_error(of_folder.error, "Cannot read file: ", "Is a directory (os error 21)", 267));
  }
}

TEST_F(FilePreviewTest, ImageTypeComesFromTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"photo.JPG", "image/jpeg"},        {"a.jpeg", "image/jpeg"},
      {"b.png", "image/png"},              {"c.Gif", "image/gif"},
      {"d.bmp", "image/bmp"},              {"e.svg", "image/svg+xml"},
      {"f.ico", "image/x-icon"},           {"g.webp", "image/webp"},
      {"archive.tar.gz", "application/octet-stream"},
      {".png", "application/octet-stream"}, {"no_extension", "application/octet-stream"},
      {"dot.", "application/octet-stream"}, {"png.folder/file", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) {
    SCOPED_TRACE(name);
    const auto answer = image_preview(scratch.write(name, "foo"), 100);
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value.get<std::string>(), std::string("data:") + type + ";base64,Zm9v");
  }
}

TEST_F(FilePreviewTest, ImageDataIsTheBase64OfTheBeginning) {
  const struct {
    std::string contents;
    std::uint64_t max_bytes;
    std::string data;
  } cases[] = {
      {"", 100, ""},
      {"f", 100, "Zg=="},
      {"fo", 100, "Zm8="},
      {"foobar", 100, "Zm9vYmFy"},
      {"foobar", 4, "Zm9vYg=="},
      {std::string("\xFF\xFE\x00\x3F", 4), 100, "//4APw=="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    const auto answer = image_preview(scratch.write("x.png", c.contents), c.max_bytes);
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value.get<std::string>(), "data:image/png;base64," + c.data);
  }
}

}  // namespace
