// ASCII letter case and classes: only A-Z, a-z and 0-9 count, whatever the locale.
#include <gtest/gtest.h>

#include "common/ascii_case.h"

namespace {

// Runs the case folding, character class and case-blind comparison functions over tables of
// ordinary text and the characters just outside each range. Non-ASCII bytes stand next to ASCII
// ones in the inputs, so a fold or test that follows the locale shows up as a changed or
// miscounted byte. The cases share no state.
TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(common::ascii_lower("HTTPS://Ex.AMPLE/Ä@[`{"), "https://ex.ample/Ä@[`{");
  EXPECT_EQ(common::ascii_upper("ink_path-ä@[`{z"), "INK_PATH-ä@[`{Z");
  EXPECT_EQ(common::ascii_lower('I'), 'i');
  EXPECT_EQ(common::ascii_lower('\xC4'), '\xC4');
  EXPECT_TRUE(common::is_ascii_letter('z'));
  EXPECT_FALSE(common::is_ascii_letter('\xE9'));
  // '@' is 0x40, one below 'A', so a range that starts one too low fails here.
  EXPECT_FALSE(common::is_ascii_letter('@'));
}

TEST(AsciiCase, DigitsAndAlphanumericsAreAsciiOnly) {
  // Neighbours of each range and bytes a Latin-1 locale counts as letters or digits.
  const struct {
    char c;
    bool digit;
    bool alnum;
  } cases[] = {
      {'0', true, true},   {'9', true, true},      {'/', false, false},    {':', false, false},
      {'a', false, true},  {'Z', false, true},     {'@', false, false},    {'`', false, false},
      {'_', false, false}, {'\xB2', false, false}, {'\xE9', false, false}, {'\0', false, false},
  };
  for (const auto& c : cases) {
    // The cast makes a failure print the byte as 0 to 255, 178 for '\xB2', even where char is
    // signed.
    EXPECT_EQ(common::is_ascii_digit(c.c), c.digit) << int(static_cast<unsigned char>(c.c));
    EXPECT_EQ(common::is_ascii_alnum(c.c), c.alnum) << int(static_cast<unsigned char>(c.c));
  }
}

TEST(AsciiCase, ComparesIgnoringAsciiCase) {
  // "[" and "{" differ by 0x20, just as 'A' and 'a' do, and so do the last bytes of the "\xC3"
  // pair: ignoring that bit without a letter check would wrongly match them.
  const struct {
    const char* text;
    const char* other;
    bool equal;
    bool starts;
    bool ends;
  } cases[] = {
      {"Content-Length", "content-length", true, true, true},
      {"/SELECT,x", "/select", false, true, false},
      {"setup.MSI", ".msi", false, false, true},
      {"", "", true, true, true},
      {"ab", "abc", false, false, false},
      {"\xC3\x84", "\xC3\xA4", false, false, false},
      {"[", "{", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::ascii_iequals(c.text, c.other), c.equal) << c.text << " " << c.other;
    EXPECT_EQ(common::ascii_istarts_with(c.text, c.other), c.starts) << c.text << " " << c.other;
    EXPECT_EQ(common::ascii_iends_with(c.text, c.other), c.ends) << c.text << " " << c.other;
  }
}

}  // namespace
