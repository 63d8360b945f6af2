/*
 * Stores texts in a map under random paths; hold() draws until a path is unused, and take() moves
 * the text out and erases its entry.
 */
#include "shell/held_answers.h"

#include <cstdio>
#include <random>

namespace shell {

std::string HeldAnswers::hold(std::string text) {
  std::random_device random;
  std::uniform_int_distribution<unsigned long long> bits;
  std::string path;
  do {
    // Two numbers of 16 hex digits each, plus the terminating null.
    char digits[33];
    std::snprintf(digits, sizeof digits, "%016llx%016llx", bits(random), bits(random));
    path = std::string(held_answer_prefix) + digits;
  } while (texts_.contains(path));
  texts_.emplace(path, std::move(text));
  return path;
}

std::optional<std::string> HeldAnswers::take(std::string_view path) {
  auto found = texts_.find(path);
  if (found == texts_.end()) return std::nullopt;
  std::string text = std::move(found->second);
  texts_.erase(found);
  return text;
}

}  // namespace shell
