// Answers the shell keeps for the page to fetch: each given out once, under an unguessable path.
#include "shell/held_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using shell::HeldAnswers;

TEST(HeldAnswers, GivesEachTextOutOnceUnderItsOwnPath) {
  HeldAnswers held;
  const std::string first = held.hold("[1]");
  // A text far larger than its path shows that the path does not grow with what is held: both
  // paths must have the same length, checked below.
  const std::string second = held.hold(std::string(100000, 'x'));
  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    EXPECT_TRUE(path.starts_with(shell::held_answer_prefix)) << path;
    EXPECT_EQ(path.size(), shell::held_answer_prefix.size() + 32) << path;
  }
  // The texts are taken in the reverse of the order they were held, so each path has to find its
  // own one. A second take of the same path finds nothing, and empty() holds only after both are
  // gone.
  EXPECT_EQ(held.take(second), std::string(100000, 'x'));
  EXPECT_EQ(held.take(second), std::nullopt);
  EXPECT_EQ(held.take(first), "[1]");
  EXPECT_TRUE(held.empty());
}

TEST(HeldAnswers, TakesNothingUnderAnotherPath) {
  HeldAnswers held;
  const std::string path = held.hold("{}");
  // Near misses: no path, the bare prefix, the real path one character short and one character
  // long. The whole path has to match.
  for (const std::string& other : {std::string(), std::string(shell::held_answer_prefix), path.substr(0, path.size() - 1),
                                   path + "0", std::string("/index.html")}) {
    EXPECT_EQ(held.take(other), std::nullopt) << other;
  }
  held.clear();
  EXPECT_EQ(held.take(path), std::nullopt);
}

}  // namespace
