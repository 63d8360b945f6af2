// What a page may ask to watch: one absolute folder, not recursively, with a quiet delay of
// at most a day, reported on a channel it names; every other request fails with a text that
// says what is wrong.
#include "shell/watch_request.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WatchRequest, ReadsTheFolderTheDelayAndTheChannel) {
  const struct {
    const char* args;
    const char* folder;
    // In milliseconds. Both ends of the range are accepted: 0, and 86400000 = 24 * 60 * 60 * 1000,
    // exactly one day.
    std::uint64_t delay_ms;
  } cases[] = {
      {R"({"paths": ["/home/me"], "options": {"delayMs": 250}, "onEvent": 9})", "/home/me", 250},
      {R"({"paths": ["/"], "options": {"delayMs": 0, "recursive": false}, "onEvent": 9})", "/", 0},
      {R"({"paths": ["/a b"], "options": {"delayMs": 86400000}, "onEvent": 9})", "/a b", 86400000},
  };
  // An explicit "recursive": false reads the same as leaving it out, and a folder name may hold a
  // space.
  for (const auto& c : cases) {
    auto request = shell::read_watch_request(Json::parse(c.args));
    ASSERT_TRUE(request) << c.args << ": " << request.error().text;
    EXPECT_EQ(request->folder, c.folder) << c.args;
    // The duration's count is signed and the expected value unsigned, so the cast keeps the
    // comparison between signed numbers.
    EXPECT_EQ(request->delay.count(), static_cast<long long>(c.delay_ms)) << c.args;
    EXPECT_EQ(request->channel, 9u) << c.args;
  }
}

TEST(WatchRequest, RefusesWhatItCannotWatchSayingWhy) {
  // One text covers a delay that is missing, negative, fractional, a string or too large; 86400001
  // is the first value past the bound.
  const std::string delay_bounds = "watch option delayMs must be a whole number of milliseconds up to 86400000";
  // Each request breaks a single rule and is otherwise valid, so the expected text does not depend
  // on the order of the checks. Paths that are missing, not a list, more than one or not a text
  // share one failure. For recursive, true is refused as unsupported, while a value that is not a
  // boolean gets a text of its own. An empty path counts as relative, so its failure ends right
  // after "not ".
  const struct {
    const char* args;
    std::string failure;
  } cases[] = {
      {R"({"options": {"delayMs": 1}, "onEvent": 1})", "watch needs paths: a list of one folder"},
      {R"({"paths": "/tmp", "options": {"delayMs": 1}, "onEvent": 1})", "watch needs paths: a list of one folder"},
      {R"({"paths": ["/a", "/b"], "options": {"delayMs": 1}, "onEvent": 1})",
       "watch needs paths: a list of one folder"},
      {R"({"paths": [7], "options": {"delayMs": 1}, "onEvent": 1})", "watch needs paths: a list of one folder"},
      {R"({"paths": ["tmp/x"], "options": {"delayMs": 1}, "onEvent": 1})",
       "watch needs an absolute folder path, not tmp/x"},
      {R"({"paths": [""], "options": {"delayMs": 1}, "onEvent": 1})", "watch needs an absolute folder path, not "},
      {R"({"paths": ["/tmp"], "onEvent": 1})", "watch needs options with delayMs"},
      {R"({"paths": ["/tmp"], "options": [], "onEvent": 1})", "watch needs options with delayMs"},
      {R"({"paths": ["/tmp"], "options": {"delayMs": 1, "recursive": true}, "onEvent": 1})",
       "recursive watching is not supported: watch one folder"},
      {R"({"paths": ["/tmp"], "options": {"delayMs": 1, "recursive": "no"}, "onEvent": 1})",
       "watch option recursive must be true or false"},
      {R"({"paths": ["/tmp"], "options": {}, "onEvent": 1})", delay_bounds},
      {R"({"paths": ["/tmp"], "options": {"delayMs": 86400001}, "onEvent": 1})", delay_bounds},
      {R"({"paths": ["/tmp"], "options": {"delayMs": -1}, "onEvent": 1})", delay_bounds},
      {R"({"paths": ["/tmp"], "options": {"delayMs": 2.5}, "onEvent": 1})", delay_bounds},
      {R"({"paths": ["/tmp"], "options": {"delayMs": "5"}, "onEvent": 1})", delay_bounds},
      {R"({"paths": ["/tmp/dir\u0000junk"], "options": {"delayMs": 1}, "onEvent": 1})",
       "argument paths: invalid value: a string holding a NUL character, expected a path, which cannot hold one"},
      {R"({"paths": ["/tmp"], "options": {"delayMs": 1}})", "missing id argument onEvent"},
      {R"({"paths": ["/tmp"], "options": {"delayMs": 1}, "onEvent": "1"})", "missing id argument onEvent"},
  };
  for (const auto& c : cases) {
    auto request = shell::read_watch_request(Json::parse(c.args));
    ASSERT_FALSE(request) << c.args;
    EXPECT_EQ(request.error().text, c.failure) << c.args;
  }
}

TEST(WatchRequest, RefusesLongPathsQuotingOnlyTheirHead) {
  const auto refusal = [](const std::string& folder) {
    // The inner braces around folder make a JSON list with one entry, the shape that paths must
    // have.
    auto request = shell::read_watch_request(Json{{"paths", {folder}}, {"options", {{"delayMs", 1}}}, {"onEvent", 1}});
    // A request that is accepted gives an empty text, so the comparison fails visibly and error()
    // is not called on a success.
    return request ? std::string() : request.error().text;
  };
  // Ends at 1002 characters, 334 times "ab/", with no slash in front. Only the first 200 are
  // quoted, followed by an ellipsis.
  std::string relative;
  while (relative.size() < 1000) relative += "ab/";
  EXPECT_EQ(refusal(relative), "watch needs an absolute folder path, not " + relative.substr(0, 200) + "\u2026");
  // The slash and 5000 letters make 5001 bytes. The slash counts towards the 200 quoted, which
  // leaves 199 letters. The single name is also far too long, but the failure reports the length
  // of the whole path.
  EXPECT_EQ(refusal("/" + std::string(5000, 'a')),
            "argument paths: invalid value: too long: a path of 5001 bytes, beyond the 4095 this system takes: `/" +
                std::string(199, 'a') + "\u2026`");
}

}  // namespace
