// Text and image previews through the real commands, on real files.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "common/utf8.h"
#include "fs_services/viewing_fixture.h"
#include "support/claimed_png.h"
#include "support/system_error_text.h"

namespace {

// The UTF-8 bytes of U+FFFD, which stands where input cannot be decoded. The cases below expect
// one for each broken piece, not for each broken byte: the two bytes "\xE2\x82" at a file's end
// give a single one.
const std::string replacement = "\xEF\xBF\xBD";

// Tests call a command by name with JSON arguments through `harness` and put their input files
// under `scratch`, both inherited from the base fixture.
class FilePreviewTest : public test_support::ViewingCommandsTest {
 protected:
  // The limit counts bytes of the file, its mark included, not characters of the answer. In the
  // UTF-16LE case with a limit of 7, two bytes go to the mark, four to "Hi", and the last is half
  // a unit and is dropped.
  test_support::Answer text_preview(const std::string& path, std::uint64_t max_bytes) {
    return harness.call("get_file_content_preview", Json{{"path", path}, {"maxBytes", max_bytes}});
  }
  test_support::Answer image_preview(const std::string& path, std::uint64_t max_bytes) {
    return harness.call("get_image_preview_base64", Json{{"path", path}, {"maxBytes", max_bytes}});
  }
};

// The text a preview answers, and what it was read as; a failure when it is not read as text.
struct ReadText {
  std::string encoding;
  std::string text;
};

// Two kinds of broken ending are kept apart. A character cut by the limit is left out, since the
// file goes on after it: "ab\xE2\x82\xAC" with a limit of 4 gives "ab". A character cut by the
// file's own end is really damaged and is shown as a replacement: "ab\xE2\x82" with a limit of 100
// gives "ab" and U+FFFD.
TEST_F(FilePreviewTest, UnicodeTextIsCutAtTheLimitWithoutGarbage) {
  // Contents with NUL bytes are built with an explicit length, because a plain literal would end
  // at the first NUL. Some literals are split in two because a hex escape swallows the hex digits
  // after it: "\xBC" followed directly by "de" would be read as one escape.
  const struct {
    const char* what;
    std::string contents;
    std::uint64_t max_bytes;
    // The text is expected in UTF-8 whatever the file's encoding. The UTF-16LE bytes 3D D8 00 DE
    // are the units D83D and DE00, which make U+1F600, answered as F0 9F 98 80.
    ReadText expected;
  } cases[] = {
      {"shorter than the limit", "hello\nworld", 5000, {"UTF-8", "hello\nworld"}},
      {"one byte too long", std::string(5001, 'a'), 5000, {"UTF-8", std::string(5000, 'a')}},
      {"two-byte character cut", std::string(4999, 'a') + "\xC3\xA9", 5000, {"UTF-8", std::string(4999, 'a')}},
      {"three-byte character cut after two bytes", "ab\xE2\x82\xAC", 4, {"UTF-8", "ab"}},
      {"whole character at the limit", "ab\xE2\x82\xAC", 5, {"UTF-8", "ab\xE2\x82\xAC"}},
      {"character broken off at the file's end", "ab\xE2\x82", 100, {"UTF-8", "ab" + replacement}},
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "m\xC3\xBC"
       "de",
       100,
       {"UTF-8",
        "m\xC3\xBC"
        "de"}},
      {"UTF-8 mark, invalid byte inside",
       "\xEF\xBB\xBF"
       "a\xFF"
       "b",
       100,
       {"UTF-8", "a" + replacement + "b"}},
      {"UTF-16LE mark", std::string("\xFF\xFEH\0i\0\x16\x04", 8), 100, {"UTF-16LE", "Hi\xD0\x96"}},
      {"UTF-16BE mark", std::string("\xFE\xFF\0H\0i\x04\x16", 8), 100, {"UTF-16BE", "Hi\xD0\x96"}},
      {"UTF-16LE unit cut in half", std::string("\xFF\xFEH\0i\0\x16\x04", 8), 7, {"UTF-16LE", "Hi"}},
      {"UTF-16LE surrogate pair cut", std::string("\xFF\xFEH\0\x3D\xD8\x00\xDE", 8), 6, {"UTF-16LE", "H"}},
      {"UTF-16LE surrogate pair whole",
       std::string("\xFF\xFEH\0\x3D\xD8\x00\xDE", 8),
       8,
       {"UTF-16LE", "H\xF0\x9F\x98\x80"}},
      {"UTF-16LE lone surrogate", std::string("\xFF\xFE\x00\xDEH\0", 6), 100, {"UTF-16LE", replacement + "H"}},
      {"UTF-16LE odd byte at the file's end", std::string("\xFF\xFEH\0i", 5), 100, {"UTF-16LE", "H" + replacement}},
      {"UTF-32LE mark", std::string("\xFF\xFE\0\0H\0\0\0\0\xF6\x01\0", 12), 100, {"UTF-32LE", "H\xF0\x9F\x98\x80"}},
      {"UTF-32BE mark", std::string("\0\0\xFE\xFF\0\0\0H\0\x01\xF6\0", 12), 100, {"UTF-32BE", "H\xF0\x9F\x98\x80"}},
      {"UTF-32LE unit cut", std::string("\xFF\xFE\0\0H\0\0\0\0\xF6\x01\0", 12), 11, {"UTF-32LE", "H"}},
      {"UTF-32BE bytes short at the file's end",
       std::string("\0\0\xFE\xFF\0\0\0H\0\0", 10),
       100,
       {"UTF-32BE", "H" + replacement}},
      {"UTF-32LE beyond Unicode and surrogate",
       std::string("\xFF\xFE\0\0\0\0\x11\0\0\xD8\0\0H\0\0\0", 16),
       100,
       {"UTF-32LE", replacement + replacement + "H"}},
      {"nothing asked for", "abc", 0, {"UTF-8", ""}},
      {"empty file", "", 10, {"UTF-8", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is written anew under the same name for each case, so only the contents and the
    // limit can make a difference.
    const auto answer = text_preview(scratch.write("file.txt", c.contents), c.max_bytes);
    ASSERT_TRUE(answer.ok) << answer.error;
    // The whole object is compared, so an added or missing key fails as well as a wrong value.
    EXPECT_EQ(answer.value, (Json{{"is_text", true}, {"encoding", c.expected.encoding}, {"text", c.expected.text}}));
  }
}

TEST_F(FilePreviewTest, BytesThatAreNoTextAreSaidToBeSo) {
  // The length of 16 is needed to get past the NULs: 8 bytes of PNG signature, 4 of chunk length
  // and 4 of chunk name.
  const std::string no_text = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  // The second entry is valid UTF-16LE for "Hi", but without a mark the preview must not take it
  // for text.
  const std::pair<const char*, std::string> cases[] = {
      {"a picture", no_text},
      {"UTF-16 without a mark", std::string("H\0i\0", 4)},
  };
  for (const auto& [what, contents] : cases) {
    SCOPED_TRACE(what);
    const auto answer = text_preview(scratch.write("file.txt", contents), 5000);
    ASSERT_TRUE(answer.ok) << answer.error;
    // The answer is a success that says "no text", not an error, and it still has `encoding` and
    // `text` as empty strings.
    EXPECT_EQ(answer.value, (Json{{"is_text", false}, {"encoding", ""}, {"text", ""}}));
  }
}

// ICU's detector names the encoding here; the Windows build reads the system's code page.
#ifndef _WIN32
// `text` (UTF-8) as iconv writes it in `encoding`.
std::string encoded_by_iconv(const std::string& text, const std::string& encoding,
                             const test_support::ScratchFolder& scratch) {
  const std::string source = scratch.path("source.txt");
  const std::string target = scratch.path("encoded.txt");
  {
    // The inner block closes the stream, so the text is flushed to disk before iconv opens the
    // file.
    std::ofstream out(source, std::ios::binary);
    out << text;
  }
  // The single quotes keep a path with spaces in one piece for the shell.
  const std::string command = "iconv -f UTF-8 -t " + encoding + " '" + source + "' > '" + target + "'";
  // A fatal ASSERT returns without a value and so cannot stand in a function that returns a
  // string. A failed conversion is recorded here, and the caller carries on with whatever was
  // written.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(target, std::ios::binary);
  // The empty braces make the end-of-stream iterator, so the whole file is read, NUL bytes
  // included.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A UTF-32 mark starts with UTF-16's: the text must still be read four bytes a character.
TEST_F(FilePreviewTest, Utf32WithAMarkIsReadAsUtf32) {
  // The sample mixes ASCII, a dash, Cyrillic and a character above U+FFFF. It has 35 characters,
  // so with the mark it takes 144 bytes in UTF-32, far below the limit of 5000.
  const std::string text =
      "Subtitles \xE2\x80\x94 Untertitel, \xD1\x81\xD1\x83\xD0\xB1\xD1\x82\xD0\xB8\xD1\x82\xD1\x80\xD1\x8B "
      "\xF0\x9F\x8E\xAC\n";
  const struct {
    const char* iconv_name;
    std::string mark;
    const char* encoding;
  } cases[] = {
      {"UTF-32LE", std::string("\xFF\xFE\0\0", 4), "UTF-32LE"},
      {"UTF-32BE", std::string("\0\0\xFE\xFF", 4), "UTF-32BE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iconv_name);
    // The mark is put in front by hand, and the expected text has none: the preview must take it
    // off.
    const std::string bytes = c.mark + encoded_by_iconv(text, c.iconv_name, scratch);
    const auto answer = text_preview(scratch.write("subtitles.srt", bytes), 5000);
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value, (Json{{"is_text", true}, {"encoding", c.encoding}, {"text", text}}));
  }
}

TEST_F(FilePreviewTest, LegacyTextIsReadInTheEncodingItIsWrittenIn) {
  const std::string russian =
      "Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая электрификация южных губерний даст мощный "
      "толчок подъёму сельского хозяйства. В чащах юга жил бы цитрус? Да, но фальшивый экземпляр!\n";
  const std::string japanese =
      "日本語のテキストファイルです。これは文字コードの判定を確かめるための文章で、漢字とひらがなとカタカナが入っていま"
      "す。\n";
  const std::string chinese =
      "这是一个中文文本文件，用来检查字符编码的识别是否正确。我们在这里写了几句普通的话，包括汉字和标点符号。\n";
  const std::string french =
      "Le garçon déçu mais l'âme plutôt naïve rêva de partir en canoë au delà des îles, près du phare "
      "où brûlent les feux. Voilà une très belle journée d'été à la campagne française.\n";
  // `iconv_name` is what the iconv command takes and `encoding` what the preview answers. They can
  // differ, as CP1251 and windows-1251 do. The Russian text appears under two encodings, so the
  // detector has to tell them apart by the bytes alone.
  const struct {
    std::string text;
    const char* iconv_name;
    const char* encoding;
  } cases[] = {
      {russian, "CP1251", "windows-1251"}, {russian, "KOI8-R", "KOI8-R"},        {japanese, "SHIFT_JIS", "Shift_JIS"},
      {chinese, "GB18030", "GB18030"},     {french, "ISO-8859-1", "ISO-8859-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iconv_name);
    const std::string bytes = encoded_by_iconv(c.text, c.iconv_name, scratch);
    const auto whole = text_preview(scratch.write("file.txt", bytes), 5000);
    ASSERT_TRUE(whole.ok) << whole.error;
    EXPECT_EQ(whole.value, (Json{{"is_text", true}, {"encoding", c.encoding}, {"text", c.text}}));
  }
}

// A few words give the detector too little to go by: what it can only guess is not shown as
// text in the wrong script.
TEST_F(FilePreviewTest, LegacyTextTooShortToTellIsNoText) {
  // The first sample is 25 bytes long but has only four different characters besides the line end,
  // and the second has just two letters. Both convert without error, so the refusal comes from the
  // detection and not from broken input.
  const std::pair<const char*, const char*> cases[] = {
      {"你好世界你好世界你好世界\n", "GBK"},
      {"Да\n", "CP1251"},
  };
  for (const auto& [text, iconv_name] : cases) {
    SCOPED_TRACE(iconv_name);
    const auto answer = text_preview(scratch.write("file.txt", encoded_by_iconv(text, iconv_name, scratch)), 5000);
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value, (Json{{"is_text", false}, {"encoding", ""}, {"text", ""}}));
  }
}

TEST_F(FilePreviewTest, LegacyCharacterCutByTheLimitIsLeftOut) {
  // Two-byte characters from the start: an odd limit cuts one in half.
  const std::string text = "日本語のテキストファイルです。これは文字コードの判定を確かめるための文章です。";
  const std::string bytes = encoded_by_iconv(text, "SHIFT_JIS", scratch);
  // 41 bytes hold 20 whole two-byte characters and the first half of the next one.
  const auto answer = text_preview(scratch.write("file.txt", bytes), 41);
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value["encoding"], "Shift_JIS");
  // The expected text is counted in characters, not bytes: 20 characters are 40 bytes in Shift_JIS
  // but 60 in UTF-8.
  EXPECT_EQ(answer.value["text"], common::truncate_code_points(text, 20));
}
#else
TEST_F(FilePreviewTest, LegacyTextIsReadInTheSystemCodePage) {
  const auto answer = text_preview(scratch.write("file.txt", "caf\xE9 au lait"), 5000);
  ASSERT_TRUE(answer.ok) << answer.error;
  // The code page differs between machines, so only the fixed end of its name is checked, and
  // below only the ASCII start of the text, not what the byte E9 becomes.
  EXPECT_TRUE(answer.value["encoding"].get<std::string>().ends_with(" (system code page)")) << answer.value;
  EXPECT_TRUE(answer.value["text"].get<std::string>().starts_with("caf")) << answer.value;
}
#endif

TEST_F(FilePreviewTest, MissingAndUnreadablePathsFail) {
  // The name ends in .png, so the image command would have a type for it. The failure must come
  // from reading it.
  const std::string folder = scratch.make_folder("folder.png");
  for (const auto& command : {"get_file_content_preview", "get_image_preview_base64"}) {
    SCOPED_TRACE(command);
    const auto missing = harness.call(command, Json{{"path", scratch.path("missing")}, {"maxBytes", 10}});
    EXPECT_EQ(missing.error, "File not found");
    // Even with a limit of 0, when no byte is wanted, a folder must be an error and not an empty
    // preview.
    const auto of_folder = harness.call(command, Json{{"path", folder}, {"maxBytes", 0}});
    EXPECT_TRUE(
        test_support::answers_system_error(of_folder.error, "Cannot read file: ", "Is a directory (os error 21)", 267));
  }
}

TEST_F(FilePreviewTest, ImageTypeComesFromTheExtension) {
  // The extension is what follows the last dot of the file name, in any case of letters:
  // "archive.tar.gz" counts as gz. A dot at the very start or end gives no extension, and neither
  // does one in a folder's name, as in "png.folder/file".
  const std::pair<const char*, const char*> cases[] = {
      {"photo.JPG", "image/jpeg"},
      {"a.jpeg", "image/jpeg"},
      {"b.png", "image/png"},
      {"c.Gif", "image/gif"},
      {"d.bmp", "image/bmp"},
      {"e.svg", "image/svg+xml"},
      {"f.ico", "image/x-icon"},
      {"g.webp", "image/webp"},
      {"archive.tar.gz", "application/octet-stream"},
      {".png", "application/octet-stream"},
      {"no_extension", "application/octet-stream"},
      {"dot.", "application/octet-stream"},
      {"png.folder/file", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) {
    SCOPED_TRACE(name);
    // "foo" is no picture, so the type cannot have come from the contents. Its three bytes make
    // exactly four base64 characters, "Zm9v", without padding.
    const auto answer = image_preview(scratch.write(name, "foo"), 100);
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value.get<std::string>(), std::string("data:") + type + ";base64,Zm9v");
  }
}

// The lengths of one, two and six bytes cover both forms of padding and none. A limit of 6 on a
// six-byte file cuts nothing, so the file is still sent as it is. The last case has a NUL inside
// and needs the "/" of the standard alphabet.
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
      {"foobar", 6, "Zm9vYmFy"},
      {std::string("\xFF\xFE\x00\x3F", 4), 100, "//4APw=="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    const auto answer = image_preview(scratch.write("x.png", c.contents), c.max_bytes);
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value.get<std::string>(), "data:image/png;base64," + c.data);
  }
}

// The web view draws no TIFF, and no picture cut at the limit: the preview answers a PNG of it.
TEST_F(FilePreviewTest, TiffAndLongPicturesAreAnsweredAsPng) {
  const std::string tiff = scratch.path("scan.TIFF");
  const std::string photo = scratch.path("photo.jpg");
#ifndef _WIN32
  // Each picture is converted for a different reason: the TIFF for its type, although the limit is
  // far above its needs, and the JPEG because it is longer than 100 bytes.
  for (const auto& [picture, limit] : {std::pair{tiff, 10'000'000}, std::pair{photo, 100}}) {
    SCOPED_TRACE(picture);
    // The convert command chooses the format by the target's extension. The fractal pattern has
    // enough detail to keep the JPEG well above 100 bytes.
    const std::string command = "convert -size 300x200 plasma:fractal '" + picture + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto answer = image_preview(picture, limit);
    ASSERT_TRUE(answer.ok) << answer.error;
    // Base64 of the PNG signature.
    EXPECT_TRUE(answer.value.get<std::string>().starts_with("data:image/png;base64,iVBORw0KGgo")) << answer.value;
  }
  // A TIFF has to be decoded, so bad contents show up as an error here, whereas "foo" in a .png
  // file is passed on unread.
  const auto broken = image_preview(scratch.write("broken.tif", "not a picture"), 10);
  EXPECT_TRUE(broken.error.starts_with("Cannot read the picture: ")) << broken.error;
#else
  scratch.write("scan.TIFF", "II*");
  // 200 bytes against the limit of 100 bring the JPEG to the conversion, which this build answers
  // with an error.
  scratch.write("photo.jpg", std::string(200, 'x'));
  for (const auto& picture : {tiff, photo}) {
    EXPECT_EQ(image_preview(picture, 100).error, "Pictures cannot be converted or made small in this build");
  }
#endif
  // This holds in both builds: the missing file is reported before it matters whether pictures can
  // be converted.
  EXPECT_EQ(image_preview(scratch.path("missing.tif"), 10).error, "File not found");
}

#ifndef _WIN32
// Sent as it is, it would be decoded whole by the web view: the preview refuses it instead.
TEST_F(FilePreviewTest, APictureTooLargeToDecodeIsNotSentAsItIs) {
  // The picture claims about 800 billion pixels, and the refusal quotes both claimed sides.
  const auto answer =
      image_preview(scratch.write("claiming.png", test_support::png_claiming(935'820, 854'554)), 10'000'000);
  EXPECT_EQ(answer.error, "Cannot read the picture: at 935820 × 854554 pixels it is too large to decode");
}
#endif

}  // namespace
