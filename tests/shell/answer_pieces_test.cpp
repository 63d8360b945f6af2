#include "shell/answer_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json.h"

namespace {

using shell::answer_pieces;

// The elements of every piece, in order: what the page puts back together.
Json joined(const std::vector<std::string>& pieces) {
  Json all = Json::array();
  for (const std::string& piece : pieces) {
    const Json part = Json::parse(piece);
    EXPECT_TRUE(part.is_array()) << piece;
    for (const Json& element : part) all.push_back(element);
  }
  return all;
}

TEST(AnswerPieces, CutsAnArrayAfterWholeElements) {
  // Texts that hold the separators a cut must not fall between: commas, brackets, braces,
  // quotes after backslashes and backslashes before quotes.
  const std::vector<std::string> awkward = {"a,b",  "[x]",        "{y}", "say \"hi\", then]", "ends in a backslash \\",
                                            "\\\"", "ünï,cödé 😀", ""};
  Json list = Json::array();
  for (int i = 0; i < 400; ++i) {
    const Json inner = Json::array({i, "]", {{"k", ","}}});
    list.push_back(Json{{"name", awkward[i % awkward.size()]}, {"n", i}, {"inner", inner}});
  }
  const std::string text = list.dump();
  for (const std::size_t piece_bytes : {std::size_t{1}, std::size_t{100}, std::size_t{4096}, text.size() / 2}) {
    const auto pieces = answer_pieces(text, piece_bytes);
    EXPECT_GT(pieces.size(), 1u) << piece_bytes;
    EXPECT_EQ(joined(pieces), list) << piece_bytes;
    for (std::size_t at = 0; at + 1 < pieces.size(); ++at) EXPECT_GE(pieces[at].size(), piece_bytes) << at;
  }
}

TEST(AnswerPieces, LeavesOtherTextsWhole) {
  const std::string big_array = Json::array({"aaaa", "bbbb", "cccc"}).dump();
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {big_array, big_array.size()},  // no longer than a piece
      {"[]", 1},
      {R"({"a":[1,2,3],"b":"x,y"})", 4},
      {R"("a long, long text")", 4},
      {"12345678", 2},
      {R"(["only one element, longer than a piece"])", 4},
  };
  for (const auto& [text, piece_bytes] : cases) {
    EXPECT_EQ(answer_pieces(text, piece_bytes), std::vector<std::string>{text}) << text;
  }
}

}  // namespace
