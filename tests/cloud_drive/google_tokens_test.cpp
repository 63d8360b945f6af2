// The token record's three JSON forms: the token file's pretty text, the compact reply, and the
// strict reader with its messages.
#include <gtest/gtest.h>

#include "cloud_drive/google_tokens.h"

namespace {

using cloud_drive::GoogleTokens;
using cloud_drive::read_google_tokens_json;

// The largest unsigned 64-bit value, 2^64 - 1. It must come through writing and reading digit for
// digit, which a detour through a double would not allow; one more, 18446744073709551616, is
// refused below as a floating point number.
constexpr std::uint64_t kMax = 18446744073709551615u;

// Both writers put an absent member down as null rather than leaving it out, so the texts can be
// compared whole.
TEST(GoogleTokens, PrettyAndCompactFormsWriteEveryMemberInOrder) {
  const GoogleTokens bare{"a", std::nullopt, std::nullopt};
  EXPECT_EQ(cloud_drive::write_google_tokens_pretty(bare),
            "{\n  \"access_token\": \"a\",\n  \"refresh_token\": null,\n  \"expires_in\": null\n}");
  EXPECT_EQ(cloud_drive::write_google_tokens(bare), R"({"access_token":"a","refresh_token":null,"expires_in":null})");

  const GoogleTokens full{"q\"b\\t\tc\x01\xC3\xA9/\x7F", "r", kMax};
  EXPECT_EQ(cloud_drive::write_google_tokens_pretty(full),
            "{\n  \"access_token\": \"q\\\"b\\\\t\\tc\\u0001\xC3\xA9/\x7F\",\n  \"refresh_token\": \"r\",\n"
            "  \"expires_in\": 18446744073709551615\n}");
  // An empty string and a zero are values, so they must not turn into null as absent members do.
  EXPECT_EQ(cloud_drive::write_google_tokens(GoogleTokens{"", "", 0}),
            R"({"access_token":"","refresh_token":"","expires_in":0})");
}

TEST(GoogleTokens, EveryRecordReadsBackFromItsPrettyForm) {
  // The records cover each optional member absent on its own, an expiry of 0 that must not come
  // back as absent, and text that has to be escaped and unescaped.
  for (const GoogleTokens& record :
       {GoogleTokens{"a", std::nullopt, std::nullopt}, GoogleTokens{"a", "r", std::nullopt},
        GoogleTokens{"a", std::nullopt, 0}, GoogleTokens{"q\"\\\t\x01\xC3\xA9", "r", kMax}}) {
    auto read = read_google_tokens_json(cloud_drive::write_google_tokens_pretty(record));
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(*read, record);
  }
}

// Members may come in any order and the optional ones may be null or missing. Unknown names are
// skipped with their whole value, even when repeated, and names match by exact case, so
// Access_Token with a number in it does no harm. An array gives the three members by position and
// needs all three.
TEST(GoogleTokens, AcceptedShapes) {
  struct Case {
    std::string text;
    GoogleTokens record;
  } cases[] = {
      {R"({"access_token":"a"})", {"a", std::nullopt, std::nullopt}},
      {" \t\r\n{\"expires_in\":5,\"access_token\":\"a\",\"refresh_token\":null} \n\t", {"a", std::nullopt, 5}},
      {R"({"x":[1,{"y":null}],"access_token":"\u00e9\ud83d\ude00","x":"again","Access_Token":3})",
       {"a", std::nullopt, std::nullopt}},
      {R"(["a",null,3599])", {"a", std::nullopt, 3599}},
      {R"(["a","r",null])", {"a", "r", std::nullopt}},
      {R"({"access_token":"a","expires_in":18446744073709551615})", {"a", std::nullopt, kMax}},
  };
  cases[2].record.access_token = "\xC3\xA9\xF0\x9F\x98\x80";
  for (const auto& c : cases) {
    auto read = read_google_tokens_json(c.text);
    ASSERT_TRUE(read) << c.text << ": " << read.error().text;
    EXPECT_EQ(*read, c.record) << c.text;
  }
}

// Columns count from 1. A wrong type points at the value's first character: {"access_token": takes
// 16 characters, so the value is at 17. A missing member is known only at the end, one past the
// text: {} gives 3. A repeated name is refused at its second key even if both values are null.
// UTF-8 is checked once the string has been scanned, so an unclosed string or a bad escape is told
// first. Both nesting cases stop at the 131st opening bracket, the outermost included: column 131,
// or 135 after the four extra characters of "x":.
TEST(GoogleTokens, RefusedTextsNameWhatWasWrongAndWhere) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {" \n\t", "EOF while parsing a value at line 2 column 2"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"{}", "missing field `access_token` at line 1 column 3"},
      {R"({"Access_Token":"a"})", "missing field `access_token` at line 1 column 21"},
      {R"({"access_token":null})", "invalid type: null, expected a string at line 1 column 17"},
      {R"({"access_token":5})", "invalid type: integer `5`, expected a string at line 1 column 17"},
      {R"({"access_token":"a","refresh_token":true})",
       "invalid type: boolean `true`, expected a string at line 1 column 37"},
      {R"({"access_token":"a","refresh_token":null,"refresh_token":null})",
       "duplicate field `refresh_token` at line 1 column 42"},
      {R"({"access_token":"a","expires_in":-1})",
       "invalid value: integer `-1`, expected an unsigned 64-bit integer at line 1 column 34"},
      {R"({"access_token":"a","expires_in":3599.0})",
       "invalid type: floating point `3599.0`, expected an unsigned 64-bit integer at line 1 column 34"},
      {R"({"access_token":"a","expires_in":3.6e3})",
       "invalid type: floating point `3.6e3`, expected an unsigned 64-bit integer at line 1 column 34"},
      {R"({"access_token":"a","expires_in":-0})",
       "invalid type: floating point `-0`, expected an unsigned 64-bit integer at line 1 column 34"},
      {R"({"access_token":"a","expires_in":"3599"})",
       "invalid type: string \"3599\", expected an unsigned 64-bit integer at line 1 column 34"},
      {R"({"access_token":"a","expires_in":18446744073709551616})",
       "invalid type: floating point `18446744073709551616`, expected an unsigned 64-bit integer at line 1 column 34"},
      {"[]", "invalid length 0, expected struct GoogleTokens with 3 elements at line 1 column 3"},
      {R"(["a",null])", "invalid length 2, expected struct GoogleTokens with 3 elements at line 1 column 11"},
      {R"(["a",null,1,2])", "trailing characters at line 1 column 13"},
      {R"(["a",null,1,])", "trailing comma at line 1 column 13"},
      {"null", "invalid type: null, expected struct GoogleTokens at line 1 column 1"},
      {"7", "invalid type: integer `7`, expected struct GoogleTokens at line 1 column 1"},
      {"\"x\"", "invalid type: string \"x\", expected struct GoogleTokens at line 1 column 1"},
      {R"({"access_token":"a"} x)", "trailing characters at line 1 column 22"},
      {R"({"access_token":"a",})", "trailing comma at line 1 column 21"},
      {R"({"access_token":"a" "x":1})", "expected `,` or `}` at line 1 column 21"},
      {R"({"access_token" "a"})", "expected `:` at line 1 column 17"},
      {R"({5:"a"})", "key must be a string at line 1 column 2"},
      {"{\"access_token\":\"a\nb\"}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 19"},
      {R"({"access_token":"\ud800"})", "lone leading surrogate in hex escape at line 1 column 24"},
      {"{\"access_token\":\"\xFF\"}", "invalid unicode code point at line 1 column 17"},
      {"{\"access_token\":\"\xFF", "EOF while parsing a string at line 1 column 19"},  // the string's end told first
      {"{\"access_token\":\"\xFF\\q\"}", "invalid escape at line 1 column 20"},
      {std::string(200, '[') + std::string(200, ']'), "recursion limit exceeded at line 1 column 131"},
      {"{\"x\":" + std::string(200, '['), "recursion limit exceeded at line 1 column 135"},
  };
  for (const auto& c : cases) {
    auto read = read_google_tokens_json(c.text);
    // This stops the test when a text is wrongly accepted, since the next line reads an error that
    // would not exist.
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().text, c.error) << c.text;
  }
}

}  // namespace
