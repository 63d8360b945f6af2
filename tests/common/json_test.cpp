// The program's JSON reader and writer: the JSON library's own answers on every text it reads,
// and names that are not UTF-8 carried there and back as lone surrogates.
#include "common/json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Holds common::parse_json and common::to_compact_json to the JSON library's behaviour, then tests
// what they add to it. Accepted texts are parsed by both and compared as compact output; refused
// texts must fail in both. Later tests cover raw JSON, the nesting limit, the place of a fault,
// and names that are not UTF-8, which are written and read back under one LoneSurrogates form. The
// same form must be given to the writer and the reader, as the two forms spell the same bytes
// differently. This constant is passed as the nesting limit where depth is not under test.
constexpr std::size_t unlimited = SIZE_MAX;

// An object of more names than a search through them suits, some repeated before and after
// the others, and an object nested in it with repeats of its own.
std::string many_names_repeated() {
  std::string text = "{";
  // Each member ends in a comma, so the closing literal can follow directly.
  for (int name = 0; name < 100; ++name) text += "\"n" + std::to_string(name) + "\":" + std::to_string(name) + ",";
  // "n3" comes three times in all: it must end as "last" yet stay fourth, after "n2". In "inner",
  // "a" becomes 3 and stays before "b".
  text += R"("n3":"again","inner":{"a":1,"b":2,"a":3},"n99":[true],"n0":null,"n3":"last"})";
  return text;
}

TEST(Json, ReadsAndWritesWhatTheLibraryReadsAndWritesAlike) {
  const std::vector<std::string> texts = {
      "null",
      "true",
      "false",
      "0",
      "-0",
      "7",
      "-7",
      "1.5",
      "-0.25",
      "1e5",
      "1E+2",
      "2.5e-3",
      "18446744073709551615",  // the largest unsigned
      "18446744073709551616",  // beyond it: floating point
      "-9223372036854775808",  // the smallest signed
      "-9223372036854775809",  // beyond it: floating point
      "123456789012345678901234567890",
      R"("")",
      R"("plain")",
      R"("q\"b\\s\/l\b\f\n\r\t")",
      R"("\u0000\u001f\u007f\u00e9\u4e2d")",
      R"("\ud83d\ude00 and \uD83D\uDE00")",
      "\"caf\xC3\xA9 \xF0\x9F\x98\x80\"",
      R"("\u2028\u2029")",
      "[]",
      "{}",
      " [ 1 , [ 2 , { } ] , \"x\" ] ",
      "\t\r\n{\"a\" : 1 }\n",
      R"({"b":1,"a":[true,null,{"c":"d"}],"e":-2.5})",
      R"({"a":1,"b":2,"a":3})",  // a repeated name keeps its last value, in its first place
      many_names_repeated(),
  };
  for (const std::string& text : texts) {
    auto ours = common::parse_json(text, unlimited);
    ASSERT_TRUE(ours.has_value()) << text << ": " << ours.error().text;
    const Json theirs = Json::parse(text);
    // Comparing the written text checks member order and number form along with the values.
    EXPECT_EQ(common::to_compact_json(*ours), theirs.dump()) << text;
  }
}

TEST(Json, RefusesWhatTheLibraryRefuses) {
  // Besides broken syntax this holds raw control characters, bytes that are not UTF-8, and 1e400,
  // which is valid grammar but too large for a double.
  const std::vector<std::string> texts = {
      "",
      " ",
      "{",
      "[1,]",
      "[1 2]",
      R"({"a":1,})",
      R"({"a" 1})",
      "{1:2}",
      R"({"a":})",
      "01",
      "-01",
      "1.",
      ".5",
      "-",
      "+1",
      "1e",
      "1e+",
      "0x10",
      "NaN",
      "Infinity",
      "tru",
      "nul",
      "1 2",
      "[1]]",
      R"("abc)",
      R"("\x")",
      R"("\u12")",
      R"("\u12G4")",
      "\"a\nb\"",
      "\"tab\there\"",
      "\"\xFF\"",
      "\"\xC3(\"",
      "\"\xED\xA0\x80\"",
      "1e400",
      "-1e400",
      "'single'",
  };
  for (const std::string& text : texts) {
    EXPECT_FALSE(common::parse_json(text, unlimited).has_value()) << text;
    // With no callback and exceptions turned off, the library reports a bad text as a discarded
    // value instead of throwing.
    EXPECT_TRUE(Json::parse(text, nullptr, false).is_discarded()) << text;
  }
}

TEST(Json, RawJsonIsWrittenAsItsTextWhereverItStands) {
  // Copies the characters into the byte container that RawJson holds; the text is not parsed here.
  const auto raw = [](std::string_view text) {
    return common::RawJson{common::RawJson::Bytes(text.begin(), text.end())};
  };
  EXPECT_EQ(common::to_compact_json(Json(raw(R"([1,"x"])"))), R"([1,"x"])");
  EXPECT_EQ(common::to_compact_json(Json{{"entries", raw(R"([{"a":1}])")}, {"more", false}}),
            R"({"entries":[{"a":1}],"more":false})");
  // The raw pieces sit at two depths: "[]" directly in the outer array, "{}" one array further in.
  EXPECT_EQ(common::to_compact_json(Json::array({raw("[]"), Json::array({raw("{}")})})), "[[],[{}]]");
}

TEST(Json, RefusesNestingBeyondTheLimit) {
  // Objects count as levels like arrays: two arrays, the object and the empty array make exactly
  // 4. The next text puts one more array inside and reaches 5.
  EXPECT_TRUE(common::parse_json("[[{\"a\":[]}]]", 4).has_value());
  auto deep = common::parse_json("[[{\"a\":[[]]}]]", 4);
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().text, "nested deeper than 4 levels");
}

// One name in both its spellings, checked in both directions by expect_carried.
struct Carried {
  const char* what;
  std::string inside;  // the text as the file system's name holds it
  std::string json;    // as it travels
};

void expect_carried(const std::vector<Carried>& cases, common::LoneSurrogates form) {
  for (const Carried& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(common::to_compact_json(Json(c.inside), form), c.json);
    auto read = common::parse_json(c.json, unlimited, form);
    // A failed ASSERT returns from this helper only: the remaining cases are skipped, but the
    // calling test goes on.
    ASSERT_TRUE(read.has_value()) << read.error().text;
    EXPECT_EQ(read->get<std::string>(), c.inside);
  }
}

TEST(Json, BytesThatAreNotUtf8TravelAsLoneSurrogatesOfTheirByte) {
  expect_carried({{"Latin-1", "M\xFCller.txt", R"("M\udcfcller.txt")"},
                  {"two bytes never in UTF-8", "bad\xFF\xFE.txt", R"("bad\udcff\udcfe.txt")"},
                  {"a cut sequence, byte by byte", "x\xE2\x82", R"("x\udce2\udc82")"},
                  {"a surrogate's three bytes", "\xED\xA0\x80", R"("\udced\udca0\udc80")"},
                  {"a lone continuation byte", "\x80", R"("\udc80")"},
                  {"valid text around them", "\xC3\xA9\xC3\xF0\x9F\x98\x80", "\"\xC3\xA9\\udcc3\xF0\x9F\x98\x80\""},
                  {"U+FFFD itself stays a character", "bad\xEF\xBF\xBD", "\"bad\xEF\xBF\xBD\""}},
                 common::LoneSurrogates::bytes);
  for (const char* text :
       {R"("\udc7f")", R"("\udc00")", R"("\ud800")", R"("\udbff x")", R"("\udfff")", R"("\ud800\u0041")"}) {
    EXPECT_FALSE(common::parse_json(text, unlimited, common::LoneSurrogates::bytes).has_value()) << text;
  }
  // A pair is one character, never two bytes.
  EXPECT_EQ(*common::parse_json(R"("\ud800\udc80")", unlimited, common::LoneSurrogates::bytes), "\xF0\x90\x82\x80");
}

TEST(Json, BytesThatFormUtf8HaveNoSecondSpellingAsLoneSurrogates) {
  struct Case {
    const char* what;
    std::string json;
  };
  const Case refused[] = {
      {"é as its two bytes", R"("j\udcc3\udca9")"},
      {"€ as its three bytes", R"("\udce2\udc82\udcac.txt")"},
      {"a four-byte character, after a byte that is not UTF-8", R"("\udcff\udcf0\udc9f\udc98\udc80")"},
      {"in a member's name", R"({"\udcc3\udca9":1})"},
  };
  for (const Case& c : refused) {
    auto read = common::parse_json(c.json, unlimited, common::LoneSurrogates::bytes);
    ASSERT_FALSE(read.has_value()) << c.what;
    EXPECT_NE(read.error().text.find("lone surrogates spelling valid UTF-8"), std::string::npos) << read.error().text;
  }
  // Next to characters written as themselves the bytes make no character: one spelling still.
  const Case kept[] = {
      {"two lead bytes", R"("\udcc3\udcc3")"},
      {"a lead byte before a raw character", "\"\\udcc3\xC3\xA9\""},
      {"a cut sequence before ASCII", R"("\udce2\udc82x")"},
  };
  for (const Case& c : kept) {
    auto read = common::parse_json(c.json, unlimited, common::LoneSurrogates::bytes);
    ASSERT_TRUE(read.has_value()) << c.what << ": " << read.error().text;
    // Writing the value again must give the very text that was read, which shows that the accepted
    // spelling is the writer's own.
    EXPECT_EQ(common::to_compact_json(*read, common::LoneSurrogates::bytes), c.json) << c.what;
  }
}

TEST(Json, AFailedReadSaysWhichMembersTheFaultLiesInAndWhetherAStringValueHoldsIt) {
  const std::string lone = "a lone surrogate that stands for no byte";
  struct Case {
    const char* json;
    // Names of the members around the fault, outermost first. Array positions add nothing, and a
    // member already read to its end is left out: the fault in "c" after {"b":1} gives just "c".
    std::vector<std::string> members;
    // Set only when the fault lies inside a string value; empty for faults in a member's name or
    // in the structure.
    std::optional<std::string> string_fault;
  };
  const Case cases[] = {
      {R"({"a":1,"b":{"c":["x","\ud800"]}})", {"b", "c"}, lone},
      {R"({"a":"j\udcc3\udca9"})", {"a"}, "lone surrogates spelling valid UTF-8, a character written as bytes"},
      {R"(["\ud800"])", {}, lone},
      {R"({"a":{"b":1},"c":"\q"})", {"c"}, "invalid escape"},
      {R"({"\ud800":1})", {}, std::nullopt},  // a member's name is no value
      {R"({"a":{"b":1},})", {}, std::nullopt},
      {R"({"a":[1 2]})", {"a"}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto read = common::read_json(c.json, unlimited, common::LoneSurrogates::bytes);
    ASSERT_FALSE(read.has_value()) << c.json;
    EXPECT_EQ(read.error().members, c.members) << c.json;
    EXPECT_EQ(read.error().string_fault, c.string_fault) << c.json;
    // Both readers must word the same fault alike.
    EXPECT_EQ(read.error().text, common::parse_json(c.json, unlimited, common::LoneSurrogates::bytes).error().text);
  }
}

TEST(Json, EveryShortByteStringComesBackAsItWent) {
  // Up to three bytes over one byte of each class the UTF-8 rules tell apart.
  const std::string alphabet =
      std::string("\x00\x1F\"\\A\x7F", 6) + "\x80\x8F\x90\x9F\xA0\xBF\xC0\xC2\xDF\xE0\xE1\xED\xEE\xF0\xF1\xF4\xF5\xFF";
  std::vector<std::string> texts = {""};
  // The list grows while it is walked: each text shorter than three bytes adds itself plus every
  // alphabet byte. With 24 bytes that makes 1 + 24 + 576 + 13824 = 14425 texts. Indexes are used
  // because push_back may move the elements.
  for (std::size_t from = 0; from < texts.size() && texts[from].size() < 3; ++from) {
    for (char byte : alphabet) texts.push_back(texts[from] + byte);
  }
  for (const std::string& text : texts) {
    const std::string json = common::to_compact_json(Json(text), common::LoneSurrogates::bytes);
    // The stray bytes must have been escaped, so the JSON itself is valid UTF-8 for any input.
    ASSERT_TRUE(common::is_valid_utf8(json)) << json;
    auto read = common::parse_json(json, unlimited, common::LoneSurrogates::bytes);
    ASSERT_TRUE(read.has_value()) << json << ": " << read.error().text;
    EXPECT_EQ(read->get<std::string>(), text) << json;
  }
}

TEST(Json, UnpairedUtf16SurrogatesTravelAsThemselves) {
  expect_carried(
      {{"a high one",
        "a\xED\xA0\x80"
        "b",
        R"("a\ud800b")"},
       {"a low one", "\xED\xB3\xBF", R"("\udcff")"},
       {"a low one before a high one", "\xED\xB0\x80\xED\xAF\xBF", R"("\udc00\udbff")"},
       {"valid text around them", "\xC3\xA9\xED\xBF\xBF\xF0\x9F\x98\x80", "\"\xC3\xA9\\udfff\xF0\x9F\x98\x80\""}},
      common::LoneSurrogates::utf16_units);
  // Other bytes that are not UTF-8 cannot be in such a name: written as U+FFFD.
  EXPECT_EQ(common::to_compact_json(Json("x\xFF\xC3("), common::LoneSurrogates::utf16_units),
            "\"x\xEF\xBF\xBD\xEF\xBF\xBD(\"");
  // A high one followed by a low one in two escapes is the pair's character.
  EXPECT_EQ(*common::parse_json(R"("\ud83d\ude00")", unlimited, common::LoneSurrogates::utf16_units),
            "\xF0\x9F\x98\x80");
}

}  // namespace
