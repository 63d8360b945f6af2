// Which answer texts may go to the page: valid UTF-8 without NUL bytes, wherever in a long
// text the fault sits.
#include "shell/answer_text_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AnswerTextCheck, AcceptsValidUtf8AndRefusesTheRest) {
  const struct {
    const char* label;
    std::string text;
    bool valid;
  } cases[] = {
      {"empty", "", true},
      {"ASCII", "[{\"name\":\"a.txt\"}]", true},
      {"two, three and four bytes", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"", true},
      {"escaped surrogate", "\"\\udc80\"", true},
      {"stray continuation byte", "\"a\x80\"", false},
      {"cut sequence at the end", "\"\xE2\x82", false},
      {"cut sequence before ASCII", "\xE2\x82\"", false},
      {"overlong", "\xC0\xAF", false},
      {"encoded surrogate", "\xED\xB3\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"NUL byte", std::string("ab\0cd", 5), false},
  };
  // Each case alone, and inside long ASCII, where whole words are passed over.
  const std::string padding(37, 'x');
  for (const auto& c : cases) {
    EXPECT_EQ(shell::is_valid_answer_text(c.text), c.valid) << c.label;
    EXPECT_EQ(shell::is_valid_answer_text(padding + c.text + padding), c.valid) << c.label << ", padded";
  }
}

}  // namespace
