// Answers that end in the system's own error text: "<own words><system text> (os error N)". The
// system's text and number differ between systems, so the whole answer is compared on Debian,
// and elsewhere the command's own words and the Windows error number.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test_support {

inline ::testing::AssertionResult answers_system_error(const std::string& answer, const std::string& own_words,
                                                       const std::string& posix_text, int windows_error) {
#ifdef _WIN32
  (void)posix_text;
  const std::string number = " (os error " + std::to_string(windows_error) + ")";
  const bool matches =
      answer.size() > own_words.size() + number.size() && answer.starts_with(own_words) && answer.ends_with(number);
  const std::string expected = own_words + "…" + number;
#else
  (void)windows_error;
  const std::string expected = own_words + posix_text;
  const bool matches = answer == expected;
#endif
  if (matches) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "answer \"" << answer << "\", expected \"" << expected << "\"";
}

}  // namespace test_support
