// Shortcut files built byte by byte: what the reader takes from them, and that damaged sizes and
// offsets are refused instead of being followed.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "fs_services/lnk_bytes.h"
#include "fs_services/shell_link_reader.h"
#include "support/scratch_folder.h"

namespace {

using test_support::lnk_bytes;
using test_support::LnkSpec;
using test_support::set_u32;

// lnk_bytes turns an LnkSpec into the bytes of a shortcut and shell_link::parse reads them back;
// the damage tests change those bytes in between, at offsets the support header names. The last
// test takes the same bytes through a file on disk and read_file. A ReadCase pairs a spec with the
// three fields expected from it: {} means the field must be absent, "" that it must be present but
// empty, and comparing optionals tells the two apart.
struct ReadCase {
  const char* what;
  LnkSpec spec;
  std::optional<std::string> relative_path;
  std::optional<std::string> local_base_path;
  std::optional<std::string> common_path_suffix;
};

TEST(ShellLinkReader, TakesRelativePathAndLocalBasePath) {
  // A base path given without a suffix still expects an empty suffix, not an absent one. With
  // unicode off, each byte is one character, so 0xE9 must come out as the two UTF-8 bytes C3 A9.
  // F0 9F 93 84 is U+1F4C4, which UTF-16 holds as a pair of units that the reader has to join.
  const ReadCase cases[] = {
      {"unicode relative path", {.relative_path = "..\\Data\\doc.txt"}, "..\\Data\\doc.txt", {}, {}},
      {"ANSI relative path after a name",
       {.name = "My document", .relative_path = ".\\doc.txt", .unicode = false},
       ".\\doc.txt",
       {},
       {}},
      {"base path behind a target list",
       {.id_list = std::string(40, '\x07'), .local_base_path = "C:\\Data\\doc.txt"},
       {},
       "C:\\Data\\doc.txt",
       ""},
      {"base path with a suffix and a relative path",
       {.local_base_path = "C:\\Data\\", .common_path_suffix = "doc.txt", .relative_path = "doc.txt"},
       "doc.txt",
       "C:\\Data\\",
       "doc.txt"},
      {"characters beyond the basic plane",
       {.relative_path = "\xF0\x9F\x93\x84 \xD0\xB4.txt"},
       "\xF0\x9F\x93\x84 \xD0\xB4.txt",
       {},
       {}},
      {"ANSI bytes read as Latin-1",
       {.local_base_path = "C:\\caf\xE9.txt", .relative_path = "caf\xE9.txt", .unicode = false},
       "caf\xC3\xA9.txt",
       "C:\\caf\xC3\xA9.txt",
       ""},
      {"link information switched off", {.local_base_path = "C:\\x", .force_no_link_info = true}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto link = fs_services::shell_link::parse(lnk_bytes(c.spec));
    // Asserted, not just expected: the lines below dereference link, which must not be done when
    // it holds an error.
    ASSERT_TRUE(link.has_value()) << link.error().text;
    EXPECT_EQ(link->relative_path, c.relative_path);
    EXPECT_EQ(link->local_base_path, c.local_base_path);
    EXPECT_EQ(link->common_path_suffix, c.common_path_suffix);
  }
}

TEST(ShellLinkReader, UnpairedSurrogateBecomesReplacementCharacter) {
  std::string bytes = lnk_bytes({.relative_path = "ab"});
  // Counted from the end: 4 bytes of terminal block, then the 2 bytes of "b". Writing 00 D8 there
  // makes the little-endian unit 0xD800, a high surrogate with no low one after it, so "a"
  // survives and U+FFFD (EF BF BD) stands for the broken unit.
  const std::size_t second_unit = bytes.size() - 4 - 2;  // before the terminal block
  bytes[second_unit] = '\x00';
  bytes[second_unit + 1] = '\xD8';
  const auto link = fs_services::shell_link::parse(bytes);
  ASSERT_TRUE(link.has_value()) << link.error().text;
  EXPECT_EQ(link->relative_path, "a\xEF\xBF\xBD");
}

// Takes the bytes by value, so each case changes its own copy and good stays whole for the next
// one.
std::string with_u32(std::string bytes, std::size_t at, std::uint32_t value) {
  set_u32(bytes, at, value);
  return bytes;
}

TEST(ShellLinkReader, RefusesDamagedSizesAndOffsets) {
  const std::string good = lnk_bytes({.local_base_path = "C:\\Data\\doc.txt", .relative_path = "doc.txt"});
  std::string wrong_class = good;
  // The header's own size fills bytes 0 to 3; the class id starts at byte 4.
  wrong_class[4] = '\x02';
  std::string id_list = lnk_bytes({.id_list = std::string(8, 'i'), .relative_path = "doc.txt"});
  // The target list opens with its two-byte size; FF FF claims 65535 bytes, far more than the file
  // has.
  id_list[test_support::lnk_header_size] = '\xFF';
  id_list[test_support::lnk_header_size + 1] = '\xFF';
  std::string unterminated = lnk_bytes({.local_base_path = "C:\\x"});
  // The link information ends right after the base path, whose NUL then lies outside it.
  const std::size_t info_size = 0x1C + 0x11 + 4;
  unterminated = with_u32(unterminated, test_support::lnk_info_size_at, info_size);
  // The size is now 28 + 17 + 4 = 49, and the four characters of the base path fill bytes 45 to
  // 48. The suffix offset is moved to 28, inside the shortened block, so that an offset out of
  // range is not what gets this case refused.
  unterminated = with_u32(unterminated, test_support::lnk_info_suffix_offset_at, 0x1C);

  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"header cut short", good.substr(0, test_support::lnk_header_size - 1)},
      {"wrong header size", with_u32(good, 0, 0x4D)},
      {"wrong class id", wrong_class},
      {"target list longer than the file", id_list},
      {"huge link information size", with_u32(good, test_support::lnk_info_size_at, 0xFFFFFFFF)},
      {"link information smaller than its header", with_u32(good, test_support::lnk_info_size_at, 8)},
      {"huge base path offset", with_u32(good, test_support::lnk_info_base_offset_at, 0xFFFFFFF0)},
      {"base path offset past the link information",
       with_u32(good, test_support::lnk_info_base_offset_at, 0x1C + 0x11 + 64)},
      {"huge suffix offset", with_u32(good, test_support::lnk_info_suffix_offset_at, 0x80000000)},
      {"base path without its NUL", unterminated},
      {"link information cut short", good.substr(0, test_support::lnk_header_size + 30)},
      {"relative path cut short", good.substr(0, good.size() - 4 - 3)},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(fs_services::shell_link::parse(bytes).has_value());
  }
}

TEST(ShellLinkReader, ReadsFilesAndFailsOnUnreadableOnes) {
  test_support::ScratchFolder scratch;
  const std::string link_path = scratch.write("a.lnk", lnk_bytes({.relative_path = "b.txt"}));
  const auto link = fs_services::shell_link::read_file(link_path);
  ASSERT_TRUE(link.has_value()) << link.error().text;
  EXPECT_EQ(link->relative_path, "b.txt");

  EXPECT_FALSE(fs_services::shell_link::read_file(scratch.path("missing.lnk")).has_value());
  EXPECT_FALSE(fs_services::shell_link::read_file(scratch.make_folder("folder.lnk")).has_value());
  EXPECT_FALSE(fs_services::shell_link::read_file(scratch.write("text.lnk", "not a link")).has_value());
#ifndef _WIN32
  // Refused at once: reading it would wait for a writer for good.
  const std::string pipe = scratch.path("pipe.lnk");
  // Asserted because without the pipe the path would simply be missing, and the refusal below
  // would pass for the wrong reason.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(fs_services::shell_link::read_file(pipe).has_value());
#endif
}

}  // namespace
