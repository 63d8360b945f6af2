// New files from templates, byte for byte, and creation that never replaces anything.
#include <gtest/gtest.h>

#include <zip.h>
#include <zlib.h>

#include <ctime>

#include "fs_services/new_file_templates.h"
#include "support/scratch_folder.h"
#include "support/system_error_text.h"

namespace {

using fs_services::create_file_cmd;
using test_support::exists_no_follow;
using test_support::read_file;
using test_support::ScratchFolder;

// Takes unsigned values so that a byte above 0x7F, such as 0x89, can stand in the braces without a
// narrowing error. Appending one char at a time keeps zero bytes, which a C string literal would
// end at. A value must fit in one byte, since the cast drops the rest.
std::string bytes(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned value : values) out += static_cast<char>(value);
  return out;
}

const std::string expected_bmp =
    bytes({'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,    1,    0,    24,
           0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x00});

const std::string expected_png =
    bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
           0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
           0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01,
           0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82});

// Reads four bytes, most significant first, so 00 00 00 0D gives 13. Each char goes through
// unsigned char first, because a negative char would be sign-extended and its ones would spoil the
// higher bytes in the OR. The caller must keep `at + 3` inside the data.
std::uint32_t big_endian(const std::string& data, std::size_t at) {
  return static_cast<std::uint32_t>(
      static_cast<unsigned char>(data[at]) << 24 | static_cast<unsigned char>(data[at + 1]) << 16 |
      static_cast<unsigned char>(data[at + 2]) << 8 | static_cast<unsigned char>(data[at + 3]));
}

TEST(Templates, ImagesAndTextByteForByte) {
  ScratchFolder scratch;
  // CLEAR.PNG shows that the extension is matched whatever its case. The last three names have no
  // usable extension: none at all, a leading dot that belongs to the name, and a dot with nothing
  // after it. They give an empty file, as an extension without a template does.
  const std::pair<const char*, std::string> cases[] = {
      {"white.bmp", expected_bmp},
      {"CLEAR.PNG", expected_png},
      {"letter.rtf", "{\\rtf1\\ansi\\deff0 }"},
      {"notes.md", ""},
      {"README", ""},
      {".png", ""},
      {"trailing.", ""},
  };
  for (const auto& [name, content] : cases) {
    auto created = create_file_cmd(scratch.root(), name);
    ASSERT_TRUE(created) << name;
    EXPECT_EQ(*created, scratch.path(name));
    EXPECT_EQ(read_file(*created), content) << name;
  }
}

TEST(Templates, PngChunksAreValid) {
  // Each chunk's checksum covers its type and data; the image data inflates to one scanline.
  const std::string& png = expected_png;
  // Starts past the 8-byte signature and steps from chunk to chunk: 8, then 33 (length 13), then
  // 55 (length 10), then 67 (length 0), which is the end of the data.
  for (std::size_t at = 8; at < png.size();) {
    const std::uint32_t length = big_endian(png, at);
    const auto* typed = reinterpret_cast<const Bytef*>(png.data() + at + 4);
    EXPECT_EQ(crc32(0, typed, length + 4), big_endian(png, at + 8 + length)) << png.substr(at + 4, 4);
    // Twelve bytes surround each chunk's data: four of length, four of type and four of checksum.
    at += 12 + length;
  }
  // Larger than the five bytes expected, so that a longer result shows up as a wrong size. `size`
  // goes in as the room available and comes back as the length inflated.
  unsigned char scanline[16];
  uLongf size = sizeof scanline;
  // The image chunk starts at 33, so its 10 bytes of data start at 41, after the length and the
  // type.
  ASSERT_EQ(uncompress(scanline, &size, reinterpret_cast<const Bytef*>(png.data() + 41), 10), Z_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(scanline), size), std::string(5, '\0'));
}

// A size of 0 means the size is not checked; the entry's name and attributes still are.
struct PackageEntry {
  std::string name;
  std::uint64_t size;
};

// The entries stand in archive order, with the main document third, because the test looks for
// `main_part_start` in the entry at index 2.
struct PackageCase {
  const char* file_name;
  std::vector<PackageEntry> entries;
  const char* main_part_start;
};

TEST(Templates, OfficePackages) {
  // The size of `_rels/.rels` is written as 280 plus the length of the main part's path, which it
  // names: 17 for word/document.xml, 15 for xl/workbook.xml, 20 for ppt/presentation.xml.
  const PackageCase cases[] = {
      {"Report.DOCX",
       {{"[Content_Types].xml", 429}, {"_rels/.rels", 280 + 17}, {"word/document.xml", 174}},
       "<w:document "},
      {"sheet.xlsx",
       {{"[Content_Types].xml", 557},
        {"_rels/.rels", 280 + 15},
        {"xl/workbook.xml", 283},
        {"xl/_rels/workbook.xml.rels", 0},
        {"xl/worksheets/sheet1.xml", 0}},
       "<workbook "},
      {"slides.pptx",
       {{"[Content_Types].xml", 434}, {"_rels/.rels", 280 + 20}, {"ppt/presentation.xml", 283}},
       "<p:presentation "},
  };
  // 1 January 1980, the earliest date a zip entry's DOS time can hold. That time carries no zone
  // and libzip reads it as local, so the expected value comes from mktime, with -1 letting it work
  // out daylight saving.
  std::tm dos_epoch{};
  dos_epoch.tm_year = 80;
  dos_epoch.tm_mday = 1;
  dos_epoch.tm_isdst = -1;
  const std::time_t dos_epoch_local = std::mktime(&dos_epoch);
  ScratchFolder scratch;
  for (const auto& c : cases) {
    auto created = create_file_cmd(scratch.root(), c.file_name);
    ASSERT_TRUE(created) << c.file_name;
    int error = 0;
    // ZIP_CHECKCONS makes the open fail when the local headers and the central directory disagree,
    // which a plain open could let pass.
    zip_t* archive = zip_open(created->c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << c.file_name << " error " << error;
    ASSERT_EQ(zip_get_num_entries(archive, 0), static_cast<zip_int64_t>(c.entries.size())) << c.file_name;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      zip_stat_t stat;
      ASSERT_EQ(zip_stat_index(archive, i, 0, &stat), 0);
      EXPECT_EQ(std::string(stat.name), c.entries[i].name) << c.file_name;
      if (c.entries[i].size != 0) {  // the sizes the documents are known by
        EXPECT_EQ(stat.size, c.entries[i].size) << stat.name;
      }
      EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE) << stat.name;
      EXPECT_EQ(stat.mtime, dos_epoch_local) << stat.name;
      zip_uint8_t system = 0;
      zip_uint32_t attributes = 0;
      ASSERT_EQ(zip_file_get_external_attributes(archive, i, 0, &system, &attributes), 0);
      EXPECT_EQ(system, ZIP_OPSYS_UNIX);
      // The upper 16 bits hold the Unix mode: a regular file, readable by everyone and writable by
      // its owner.
      EXPECT_EQ(attributes >> 16, 0100644u);
      std::string content(stat.size, '\0');
      zip_file_t* entry = zip_fopen_index(archive, i, 0);
      ASSERT_EQ(zip_fread(entry, content.data(), stat.size), static_cast<zip_int64_t>(stat.size));
      zip_fclose(entry);
      // rfind from position 0 can match only at the start.
      EXPECT_EQ(content.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><", 0), 0u) << stat.name;
      if (i == 2) {
        // The XML declaration is 55 characters long, so the root element must follow it with no
        // line break between.
        EXPECT_EQ(content.find(c.main_part_start), 55u) << stat.name;
      }
    }
    zip_close(archive);
  }
}

TEST(CreateFile, NeverReplacesAnything) {
  ScratchFolder scratch;
  scratch.write("taken.docx", "mine");
  scratch.make_folder("folder.png");
  // A check that follows links would take this name for free, and creating through the link would
  // make its target. The last expectation shows that no target appeared.
  scratch.make_link("dangling.txt", scratch.path("target-of-link"));
  for (const char* name : {"taken.docx", "folder.png", "dangling.txt"}) {
    auto created = create_file_cmd(scratch.root(), name);
    ASSERT_FALSE(created) << name;
    EXPECT_EQ(created.error().text, "File already exists");
  }
  EXPECT_EQ(read_file(scratch.path("taken.docx")), "mine");
  EXPECT_FALSE(exists_no_follow(scratch.path("target-of-link")));
}

TEST(CreateFile, RefusalsAndSystemErrors) {
  ScratchFolder scratch;
  // Names that are empty, stand for a folder, or hold a slash or backslash are refused before
  // anything is created, and the message repeats the name as given.
  for (const char* name : {"", ".", "..", "sub/new.txt", "../new.txt", "a\\b.txt"}) {
    auto created = create_file_cmd(scratch.root(), name);
    ASSERT_FALSE(created) << name;
    EXPECT_EQ(created.error().text, std::string("Cannot create file: Invalid name: ") + name);
  }
  EXPECT_FALSE(exists_no_follow(scratch.path("../new.txt")));
  EXPECT_TRUE(test_support::answers_system_error(create_file_cmd(scratch.path("missing"), "a.txt").error().text,
                                                 "Cannot create file: ", "No such file or directory (os error 2)", 3));
}

}  // namespace
