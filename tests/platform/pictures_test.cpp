// Pictures made small and the thumbnail cache, on pictures ImageMagick makes, checked with its
// `identify` and with md5sum as another program of the desktop would read them.
#include "platform/pictures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "common/big_endian.h"
#include "fs_services/scoped_env.h"
#include "platform/file_read.h"
#include "support/claimed_png.h"
#include "support/scratch_folder.h"
#include "support/wide_gif.h"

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

std::string too_large(const std::string& size) {
  return "Cannot read the picture: at " + size + " pixels it is too large to decode";
}

// Width and height from a PNG's header.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& png) {
  if (png.size() < 24 || png.compare(12, 4, "IHDR") != 0) return {0, 0};
  return {common::get_u32(std::string_view(png).substr(16)), common::get_u32(std::string_view(png).substr(20))};
}

// What the cache answers for `path`: its file, "none", or "failed: " and the reason.
std::string cache_answer(const std::string& path, int edge) {
  const auto cached = pictures::cached_thumbnail(path, edge);
  if (!cached) return "failed: " + cached.error().text;
  return cached->value_or("none");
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
    const auto png = pictures::image_as_png(make_picture(scratch, c.name, c.size), c.edge, pictures::Reduce::Always);
    ASSERT_TRUE(png && *png) << (png ? "shown as it is" : png.error().text);
    EXPECT_EQ(png_size(**png), c.expected);
  }
  const auto broken = pictures::image_as_png(scratch.write("broken.jpg", "no picture"), 100, pictures::Reduce::Always);
  EXPECT_TRUE(!broken && broken.error().text.starts_with("Cannot read the picture: "))
      << (broken ? "" : broken.error().text);
  // Refused at once: a pipe under a picture's name would hold the decoder for good.
  const std::string pipe = scratch.path("pipe.jpg");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const auto from_pipe = pictures::image_as_png(pipe, 100, pictures::Reduce::Always);
  ASSERT_FALSE(from_pipe);
  EXPECT_EQ(from_pipe.error().text, std::string("Cannot read the picture: ") + platform::kNotARegularFile);
}

// The size is read from the header before anything is decoded; what the decode would hold is
// weighed against the budget, a JPEG shown small being decoded at an eighth. Made small only
// when it must be, a picture within the budget is left as it is.
TEST(PicturesTest, APictureWhoseDecodeWouldHoldMoreThanTheBudgetIsNotDecoded) {
  test_support::ScratchFolder scratch;
  const std::string claiming = scratch.write("claiming.png", test_support::png_claiming(935'820, 854'554));
  const std::string png = make_picture(scratch, "plain.png", "300x200");
  const std::string jpeg = make_picture(scratch, "photo.jpg", "1600x1200");
  const std::string text = scratch.write("text.png", "no picture");
  const std::string long_text = scratch.write("long text.png", std::string(10'000, 'x'));
  const pictures::DecodeBounds defaults;
  constexpr auto always = pictures::Reduce::Always;
  constexpr auto when_too_large = pictures::Reduce::WhenTooLarge;
  const struct {
    const char* what;
    const std::string& path;
    int edge;
    pictures::Reduce when;
    std::uint64_t most_pixels;
    std::string answer;  // "reduced", "as it is", or the failure
  } cases[] = {
      {"a header claiming far more than the data holds", claiming, 1000, always, defaults.most_pixels,
       too_large("935820 × 854554")},
      {"the same, to be shown as it is if it may", claiming, 1000, when_too_large, defaults.most_pixels,
       too_large("935820 × 854554")},
      {"a whole decode over the budget", png, 100, always, 59'999, too_large("300 × 200")},
      {"a whole decode at the budget", png, 100, always, 60'000, "reduced"},
      {"within the budget, shown as it is", png, 100, when_too_large, 60'000, "as it is"},
      {"a JPEG decoded at an eighth", jpeg, 100, always, 30'000, "reduced"},
      {"a JPEG too large to show as it is, decoded at an eighth", jpeg, 100, when_too_large, 30'000, "reduced"},
      {"a JPEG shown larger than an eighth", jpeg, 400, always, 30'000, too_large("1600 × 1200")},
      {"no size to be read", text, 100, when_too_large, defaults.most_pixels, "as it is"},
      {"no size to be read in what its loader is fed in pieces", long_text, 100, when_too_large, defaults.most_pixels,
       "as it is"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto made = pictures::image_as_png(c.path, c.edge, c.when, {c.most_pixels, defaults.most_time});
    EXPECT_EQ(made ? (*made ? "reduced" : "as it is") : made.error().text, c.answer);
  }
}

TEST(PicturesTest, EdgesAreTheCacheSizes) {
  const std::pair<int, int> cases[] = {{1, 128}, {128, 128}, {129, 256}, {300, 512}, {1024, 1024}, {5000, 1024}};
  for (const auto& [shown, cached] : cases) EXPECT_EQ(pictures::thumbnail_edge(shown), cached) << shown;
}

TEST(PicturesTest, ThumbnailsAreKeptAsTheDesktopKeepsThem) {
  test_support::ScratchFolder scratch;
  const test_support::ScopedEnv cache("XDG_CACHE_HOME", scratch.path("cache").c_str());
  const std::string photo = make_picture(scratch, "photo with space.jpg", "1500x1000");
  EXPECT_EQ(cache_answer(photo, 200), "none");

  const auto made = pictures::make_thumbnail(photo, 200);
  ASSERT_TRUE(made) << made.error().text;
  const std::string uri = "file://" + scratch.path("photo%20with%20space.jpg");
  EXPECT_EQ(*made, scratch.path("cache/thumbnails/large/") +
                       output_of("printf %s '" + uri + "' | md5sum | cut -c1-32") + ".png");
  const auto mtime = std::filesystem::last_write_time(photo);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(mtime).time_since_epoch())
          .count();
  EXPECT_EQ(output_of("identify -format '%w %h %[Thumb::URI] %[Thumb::MTime]' '" + *made + "'"),
            "256 171 " + uri + " " + std::to_string(seconds));
  EXPECT_EQ(std::filesystem::status(*made).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(cache_answer(photo, 256), *made);

  // A changed picture gets a new thumbnail.
  const utimbuf later{seconds + 60, seconds + 60};
  ASSERT_EQ(utime(photo.c_str(), &later), 0);
  EXPECT_EQ(cache_answer(photo, 256), "none");
  ASSERT_TRUE(pictures::make_thumbnail(photo, 256));
  EXPECT_EQ(cache_answer(photo, 256), *made);

  // Shown in the cache's own folder, a thumbnail is not made small again.
  EXPECT_EQ(cache_answer(*made, 128), *made);
  EXPECT_EQ(pictures::make_thumbnail(*made, 128), *made);
  EXPECT_FALSE(std::filesystem::exists(scratch.path("cache/thumbnails/normal")));

  const auto missing = pictures::make_thumbnail(scratch.path("missing.jpg"), 128);
  EXPECT_EQ(missing ? "" : missing.error().text, "File not found");
  const auto no_picture = pictures::make_thumbnail(scratch.write("text.png", "no picture"), 128);
  EXPECT_TRUE(!no_picture && no_picture.error().text.starts_with("Cannot read the picture: "));
}

// A picture too large, or too slow, to decode is noted as one that cannot be read: not tried again
// until it changes. One too slow is not decoded again by this program either, to be shown; what
// wraps a picture without holding it to the budget is not decoded at all.
TEST(PicturesTest, PicturesPastTheBoundsAreNotedAsUnreadable) {
  test_support::ScratchFolder scratch;
  const test_support::ScopedEnv cache("XDG_CACHE_HOME", scratch.path("cache").c_str());
  const pictures::DecodeBounds defaults;
  const pictures::DecodeBounds no_time{defaults.most_pixels, std::chrono::milliseconds(0)};
  const std::string slow = scratch.write("slow.gif", test_support::gif_with_screen(4000, 4000));
  const struct {
    const char* what;
    std::string path;
    pictures::DecodeBounds bounds;
    std::string reason;
  } cases[] = {
      {"too large", scratch.write("claiming.png", test_support::png_claiming(935'820, 854'554)), defaults,
       too_large("935820 × 854554")},
      // Decoded whole when its loader is closed: nothing in between is checked on.
      {"too slow", slow, no_time, "Cannot read the picture: its decoding took longer than 0 ms"},
      {"wrapped, too large",
       scratch.write("wrapped.qtif", test_support::quicktime_image_of(test_support::gif_with_screen(16000, 16000))),
       defaults, "Cannot read the picture: Unrecognized image file format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto made = pictures::make_thumbnail(c.path, 128, c.bounds);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().text, c.reason);
    EXPECT_EQ(cache_answer(c.path, 128),
              "failed: Cannot read the picture: it could not be read before, and it has not changed since");
  }
  const auto shown = pictures::image_as_png(slow, 1000, pictures::Reduce::WhenTooLarge, no_time);
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().text,
            "Cannot read the picture: its decoding took longer than 0 ms before, and it has not changed since");
}

// Another account, as the tests run as root: it owns what it is given.
constexpr uid_t kOtherAccount = 65534;

void give_to_other_account(const std::string& path, mode_t mode) {
  ASSERT_EQ(::chown(path.c_str(), kOtherAccount, kOtherAccount), 0) << "the tests run as root";
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Another account's folder that everyone may write to, "theirs", and `link` leading to it.
void link_to_their_open_folder(const test_support::ScratchFolder& scratch, const std::string& link) {
  std::filesystem::create_directory(scratch.path("theirs"));
  give_to_other_account(scratch.path("theirs"), 0777);
  std::filesystem::create_directory_symlink(scratch.path("theirs"), scratch.path(link));
}

std::string file_mode(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return "missing";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  return mode;
}

// The cache's folders are the user's alone: another account that could enter one could turn
// the thumbnail being written into a link to any of the user's files. One of the user's own
// that others may read is closed to them; what is not the user's is refused, and nothing is
// written there or through it.
TEST(PicturesTest, TheCacheIsWrittenOnlyInFoldersNoOtherAccountCanEnter) {
  const struct {
    const char* name;
    void (*arrange)(const test_support::ScratchFolder&);
    const char* refusal;  // empty: the thumbnail is made
  } cases[] = {
      {"the size folder links to another account's open folder",
       [](const test_support::ScratchFolder& s) {
         std::filesystem::create_directories(s.path("cache/thumbnails"));
         ::chmod(s.path("cache/thumbnails").c_str(), 0700);
         link_to_their_open_folder(s, "cache/thumbnails/normal");
       },
       "normal is a link or something other than a folder"},
      {"the thumbnails folder links to another account's open folder",
       [](const test_support::ScratchFolder& s) {
         std::filesystem::create_directories(s.path("cache"));
         link_to_their_open_folder(s, "cache/thumbnails");
       },
       "thumbnails is a link or something other than a folder"},
      {"the size folder is another account's",
       [](const test_support::ScratchFolder& s) {
         std::filesystem::create_directories(s.path("cache/thumbnails/normal"));
         ::chmod(s.path("cache/thumbnails").c_str(), 0700);
         give_to_other_account(s.path("cache/thumbnails/normal"), 0777);
       },
       "normal belongs to another account"},
      {"the user's own folders let others in",
       [](const test_support::ScratchFolder& s) {
         std::filesystem::create_directories(s.path("cache/thumbnails/normal"));
         ::chmod(s.path("cache/thumbnails").c_str(), 0755);
         ::chmod(s.path("cache/thumbnails/normal").c_str(), 0777);
       },
       ""},
      {"a link of the user's stands where the thumbnail goes",
       [](const test_support::ScratchFolder& s) {
         std::filesystem::create_directories(s.path("cache/thumbnails/normal"));
         const std::string uri = "file://" + s.path("photo.jpg");
         const std::string digest = output_of("printf %s '" + uri + "' | md5sum | cut -c1-32");
         std::filesystem::create_symlink(s.path("precious.txt"), s.path("cache/thumbnails/normal/" + digest + ".png"));
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ScratchFolder scratch;
    const test_support::ScopedEnv cache("XDG_CACHE_HOME", scratch.path("cache").c_str());
    const std::string photo = make_picture(scratch, "photo.jpg", "300x200");
    const std::string precious = scratch.write("precious.txt", "the user's own words");
    c.arrange(scratch);

    const auto made = pictures::make_thumbnail(photo, 100);
    if (*c.refusal != '\0') {
      ASSERT_FALSE(made);
      EXPECT_TRUE(made.error().text.starts_with("Cannot use the thumbnail folder: " + scratch.path("cache/thumbnails")))
          << made.error().text;
      EXPECT_TRUE(made.error().text.ends_with(c.refusal)) << made.error().text;
      EXPECT_EQ(cache_answer(photo, 100), "failed: " + made.error().text);
    } else {
      ASSERT_TRUE(made) << made.error().text;
      EXPECT_EQ(cache_answer(photo, 100), *made);
      EXPECT_EQ(file_mode(scratch.path("cache/thumbnails")), "0700");
      EXPECT_EQ(file_mode(scratch.path("cache/thumbnails/normal")), "0700");
      EXPECT_EQ(file_mode(*made), "0600");
    }
    EXPECT_EQ(*platform::read_file(precious), "the user's own words");
    if (std::filesystem::exists(scratch.path("theirs"))) {
      EXPECT_TRUE(std::filesystem::is_empty(scratch.path("theirs")));
    }
  }
}

// A picture that cannot be decoded is noted as the standard has it (an empty PNG naming the
// file and its time in the program's folder under fail/) and not decoded again until it
// changes; another program's note of the same is taken as well.
TEST(PicturesTest, PicturesThatCannotBeReadAreNotedUntilTheyChange) {
  test_support::ScratchFolder scratch;
  const test_support::ScopedEnv cache("XDG_CACHE_HOME", scratch.path("cache").c_str());
  const std::string broken = scratch.write("broken.jpg", "\xFF\xD8\xFF\xE0 no picture after all");
  const std::string uri = "file://" + broken;
  const std::string digest = output_of("printf %s '" + uri + "' | md5sum | cut -c1-32");
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::file_clock::to_sys(std::filesystem::last_write_time(broken)).time_since_epoch())
                           .count();

  EXPECT_EQ(cache_answer(broken, 128), "none");
  const auto first = pictures::make_thumbnail(broken, 128);
  ASSERT_FALSE(first);
  EXPECT_TRUE(first.error().text.starts_with("Cannot read the picture: ")) << first.error().text;
  const std::string failures = scratch.path("cache/thumbnails/fail");
  std::vector<std::string> noted;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(failures)) {
    if (entry.is_regular_file()) noted.push_back(test_support::utf8_path(entry.path()));
  }
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_TRUE(noted[0].starts_with(failures + "/zemrath-tovimark-")) << noted[0];
  EXPECT_TRUE(noted[0].ends_with("/" + digest + ".png")) << noted[0];
  EXPECT_EQ(output_of("identify -format '%w %h %[Thumb::URI] %[Thumb::MTime]' '" + noted[0] + "'"),
            "1 1 " + uri + " " + std::to_string(seconds));
  EXPECT_EQ(file_mode(noted[0]), "0600");
  EXPECT_EQ(file_mode(failures), "0700");
  const std::string known =
      "failed: Cannot read the picture: it could not be read before, and it has not changed since";
  EXPECT_EQ(cache_answer(broken, 256), known);

  // Changed, it is tried again.
  const utimbuf later{seconds + 60, seconds + 60};
  ASSERT_EQ(utime(broken.c_str(), &later), 0);
  EXPECT_EQ(cache_answer(broken, 128), "none");

  // Another program's note is honoured, even for a picture this program could read.
  const std::string photo = make_picture(scratch, "photo.jpg", "300x200");
  const std::string photo_uri = "file://" + photo;
  const auto photo_seconds =
      std::chrono::duration_cast<std::chrono::seconds>(
          std::chrono::file_clock::to_sys(std::filesystem::last_write_time(photo)).time_since_epoch())
          .count();
  std::filesystem::create_directories(failures + "/another-viewer-3.1");
  output_of("convert -size 1x1 xc:none -set Thumb::URI '" + photo_uri + "' -set Thumb::MTime " +
            std::to_string(photo_seconds) + " '" + failures + "/another-viewer-3.1/" +
            output_of("printf %s '" + photo_uri + "' | md5sum | cut -c1-32") + ".png'");
  EXPECT_EQ(cache_answer(photo, 128), known);
}

}  // namespace
