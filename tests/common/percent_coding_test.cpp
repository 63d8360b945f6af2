// Percent escapes and the form encoding in each variant the callers use, and hex digits.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/hex_digits.h"
#include "common/percent_coding.h"

namespace {

// Runs each text through the three encoders and each escaped input through the three decoders, one
// table column per variant, so that a row shows where they differ. The hex digit test covers the
// lookup in both directions, from value to digit and back. Texts are treated as bytes: a two-byte
// character becomes two escapes.
TEST(PercentCoding, EncodersKeepOnlyTheirOwnSet) {
  const struct {
    std::string text;
    std::string unreserved;
    // Same set as unreserved plus "/": a colon is still escaped, so this suits a path and not a
    // whole URL.
    std::string path;
    // Space becomes "+", "*" stays and "~" is escaped, unlike in the other two columns.
    std::string form;
  } cases[] = {
      {"", "", "", ""},
      {"AZaz09-._~", "AZaz09-._~", "AZaz09-._~", "AZaz09-._%7E"},
      {"a b", "a%20b", "a%20b", "a+b"},
      {"+%*\n\x7F", "%2B%25%2A%0A%7F", "%2B%25%2A%0A%7F", "%2B%25*%0A%7F"},
      {"\xC3\xA9\xD0\x96", "%C3%A9%D0%96", "%C3%A9%D0%96", "%C3%A9%D0%96"},
      {"/home/u/a b", "%2Fhome%2Fu%2Fa%20b", "/home/u/a%20b", "%2Fhome%2Fu%2Fa+b"},
      {"http://localhost:9876/callback", "http%3A%2F%2Flocalhost%3A9876%2Fcallback",
       "http%3A//localhost%3A9876/callback", "http%3A%2F%2Flocalhost%3A9876%2Fcallback"},
      {"'root' in parents and trashed = false", "%27root%27%20in%20parents%20and%20trashed%20%3D%20false",
       "%27root%27%20in%20parents%20and%20trashed%20%3D%20false", "%27root%27+in+parents+and+trashed+%3D+false"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::percent_encode(c.text), c.unreserved) << c.text;
    EXPECT_EQ(common::percent_encode_path(c.text), c.path) << c.text;
    // Starting with text in place checks that the encoder appends and leaves what was there.
    std::string form = "x=";
    common::append_form_encoded(form, c.text);
    EXPECT_EQ(form, "x=" + c.form) << c.text;
  }
}

TEST(PercentCoding, DecodersDifferInPlusAndBadEscapes) {
  // In "%2B+" the form decoder turns only the raw plus into a space, giving "+ ". In "%%41" the
  // first percent sign has no two hex digits after it, so the lenient decoders keep it and go on
  // to read "%41" as "A".
  const struct {
    const char* in;
    const char* path;
    const char* form;
    // Empty when any percent sign lacks its two hex digits; a plus stays a plus.
    std::optional<std::string> strict;
  } cases[] = {
      {"/a%20b", "/a b", "/a b", "/a b"},
      {"%41%62", "Ab", "Ab", "Ab"},
      {"%e2%82%AC", "\xe2\x82\xac", "\xe2\x82\xac", "\xe2\x82\xac"},
      {"%2F", "/", "/", "/"},
      {"a+b", "a+b", "a b", "a+b"},
      {"%2B+", "++", "+ ", "++"},
      {"%", "%", "%", std::nullopt},
      {"%4", "%4", "%4", std::nullopt},
      {"%zz", "%zz", "%zz", std::nullopt},
      {"%%41", "%A", "%A", std::nullopt},
      {"50%", "50%", "50%", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::percent_decode(c.in), c.path) << c.in;
    EXPECT_EQ(common::form_decode(c.in), c.form) << c.in;
    EXPECT_EQ(common::percent_decode_strict(c.in), c.strict) << c.in;
  }
}

TEST(HexDigits, ReadEitherCaseAndNothingElse) {
  for (int value = 0; value < 16; ++value) {
    EXPECT_EQ(common::hex_digit_value(common::upper_hex_digits[value]), value);
    EXPECT_EQ(common::hex_digit_value(common::lower_hex_digits[value]), value);
  }
  // Includes the characters next to the digit and letter ranges, such as '/' and ':' around 0-9
  // and 'g' after 'f'.
  for (const char other : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xC3'})
    EXPECT_EQ(common::hex_digit_value(other), -1) << other;
}

}  // namespace
