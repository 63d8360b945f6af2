// Argument reading, rejection texts and the one-answer rule, on a table of probe commands
// shaped like the program's own.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

#include "common/panic.h"
#include "common/path_rules.h"
#include "support/command_harness.h"
#include "support/probe_commands.h"

namespace {

using test_support::Answer;
using test_support::CommandHarness;
using test_support::Probe;
using test_support::probe_table;

// Sends probe commands by name through a harness, as a page would, and checks the answer that
// comes back: its value or error text, how many times it was given and on which thread. The probe
// records what the command bodies did, so a test can tell a call refused while its arguments were
// read from one whose body ran. Each test gets its own fixture, so the count of body runs starts
// afresh and can be compared with exact numbers.
class DispatcherTest : public ::testing::Test {
 protected:
  // Must stay above the harness: members are built in this order and destroyed in reverse, and the
  // harness's table is made from the probe, which its commands write to.
  Probe probe;
  CommandHarness harness{probe_table(probe)};
};

// One wording shared by the path, date and list cases below, so a list element holding a NUL is
// refused with the same text as a plain argument.
constexpr std::string_view nul_refused =
    "invalid value: a string holding a NUL character, expected a path, a name or a handle, which cannot hold one";

// When several arguments are wrong, only the first one read is reported: path 5 with showHidden 1
// names just `path`, and a missing path wins over a maxResults of 2.5. A payload that is an array
// rather than an object counts as having no keys, so its first argument is reported missing.
TEST_F(DispatcherTest, RejectionTextsAreExact) {
  struct Case {
    const char* name;
    Json args;
    std::string rejection;
  };
  // Strings with a NUL are built with an explicit length, since building from the bare literal
  // would stop at the NUL: "/x\0/.." with length 6 keeps all six characters, without it only "/x"
  // would be sent and accepted as a path.
  const Case cases[] = {
      {"read_directory",
       {{"path", "/x"}, {"show_hidden", true}},
       "invalid args `showHidden` for command `read_directory`: command read_directory missing required key "
       "showHidden"},
      {"read_directory",
       {{"path", "/x"}, {"showHidden", "true"}},
       "invalid args `showHidden` for command `read_directory`: invalid type: string \"true\", expected a boolean"},
      {"read_directory",
       {{"path", nullptr}, {"showHidden", true}},
       "invalid args `path` for command `read_directory`: invalid type: null, expected a string"},
      {"read_directory",
       {{"path", 5}, {"showHidden", 1}},
       "invalid args `path` for command `read_directory`: invalid type: integer `5`, expected a string"},
      {"search_files",
       {{"path", "/"}, {"query", "a"}, {"maxResults", -1}},
       "invalid args `maxResults` for command `search_files`: invalid value: integer `-1`, expected u64"},
      {"search_files",
       {{"path", "/"}, {"query", "a"}, {"maxResults", 2.5}},
       "invalid args `maxResults` for command `search_files`: invalid type: floating point `2.5`, expected u64"},
      {"search_files",
       {{"query", "a"}, {"maxResults", 2.5}},
       "invalid args `path` for command `search_files`: command search_files missing required key path"},
      {"search_files",
       {{"path", "/"}, {"query", "a"}, {"maxResults", 1}, {"fileTypes", Json::array({"a", 1})}},
       "invalid args `fileTypes` for command `search_files`: invalid type: integer `1`, expected a string"},
      {"read_directory", Json::array({"/x", true}),
       "invalid args `path` for command `read_directory`: command read_directory missing required key path"},
      {"read_directory",
       {{"path", std::string("/x\0/..", 6)}, {"showHidden", true}},
       "invalid args `path` for command `read_directory`: " + std::string(nul_refused)},
      {"search_files",
       {{"path", "/"}, {"query", "a"}, {"maxResults", 1}, {"dateFrom", std::string(1, '\0')}},
       "invalid args `dateFrom` for command `search_files`: " + std::string(nul_refused)},
      {"search_files",
       {{"path", "/"}, {"query", "a"}, {"maxResults", 1}, {"fileTypes", Json::array({"a", std::string("b\0", 2)})}},
       "invalid args `fileTypes` for command `search_files`: " + std::string(nul_refused)},
  };
  for (const auto& c : cases) {
    const Answer answer = harness.call(c.name, c.args);
    // The expected text labels a failure because command names repeat among the cases.
    EXPECT_FALSE(answer.ok) << c.rejection;
    EXPECT_EQ(answer.error, c.rejection);
    EXPECT_EQ(answer.times, 1);
  }
  // Checked once after the loop: a refusal at any argument, even the last one read, must come
  // before the body starts.
  EXPECT_EQ(probe.body_runs, 0);
}

// The refusal of a path or name of `length` where the system takes `limit`, quoting `head`.
std::string too_long(std::string_view what, std::size_t length, std::size_t limit, const std::string& head) {
  // `head` is quoted as given, so the caller cuts it to the expected length. The unit comes from
  // the system's limits, which keeps the expected text right where lengths are counted
  // differently.
  return "invalid args `path` for command `read_directory`: invalid value: too long: " + std::string(what) + " of " +
         std::to_string(length) + " " + std::string(common::path_rules::system_limits.unit) + ", beyond the " +
         std::to_string(limit) + " this system takes: `" + head + "\u2026`";
}

TEST_F(DispatcherTest, PathsLongerThanTheSystemTakesAreRefusedAtOnceQuotingOnlyTheirHead) {
  const auto limits = common::path_rules::system_limits;
  const std::string name(limits.name, 'n');
  // The longest path the system takes, of names as long as it takes.
  std::string longest = "/";
  while (longest.size() + name.size() + 1 <= limits.path) longest += name + "/";
  // Fills up to exactly the path limit. The loop stops when another full name and its slash no
  // longer fit, so this last name is never longer than a name may be. With limits of 255 and 4095,
  // for example, 15 names bring the length to 3841 and 254 characters are added.
  longest += std::string(limits.path - longest.size(), 'e');
  struct Case {
    std::string path;
    std::string refusal;  // empty: read
  };
  // A quote holds 200 characters in all, so a quoted path is its slash and 199 more, while a
  // quoted name is 200 of its own.
  const std::string long_name_head(200, 'n');
  // Each limit is tried at its exact value and one beyond it. For a name that is too long the name
  // itself is quoted, not the path around it, and a relative path of a single name is held to the
  // same limit.
  const Case cases[] = {
      {longest, ""},
      {"/" + name, ""},
      {longest + "x", too_long("a path", limits.path + 1, limits.path, "/" + std::string(199, 'n'))},
      {"/a/" + name + "n/b", too_long("a name", limits.name + 1, limits.name, long_name_head)},
      {name + "n", too_long("a name", limits.name + 1, limits.name, long_name_head)},
  };
  for (const auto& c : cases) {
    const Answer answer = harness.call("read_directory", Json{{"path", c.path}, {"showHidden", true}});
    if (c.refusal.empty()) {
      EXPECT_TRUE(answer.ok) << answer.error;
    } else {
      EXPECT_EQ(answer.error, c.refusal);
    }
  }
  // Only the two accepted paths reached the body.
  EXPECT_EQ(probe.body_runs, 2);

  // A text that is no path is not held to a path's limits.
  EXPECT_TRUE(
      harness.call("search_files", Json{{"path", "/"}, {"query", std::string(5000, 'q')}, {"maxResults", 1}}).ok);
}

TEST_F(DispatcherTest, AHugePathIsRefusedAsTooLongWithAShortQuote) {
  // With the slash this is 209'715'222 characters in a single name, beyond both limits. The
  // refusal expected speaks of a path, so the whole length is judged before the names in it.
  std::string huge = "/" + std::string(209'715'221, 'a');
  const Answer answer = harness.call("read_directory", Json{{"path", std::move(huge)}, {"showHidden", false}});
  EXPECT_EQ(answer.error,
            too_long("a path", 209'715'222, common::path_rules::system_limits.path, "/" + std::string(199, 'a')));
  EXPECT_EQ(probe.body_runs, 0);
}

// Here minSize and fileTypes are null and dateFrom is absent, and all three reach the body as no
// value. The unknown key `extra` is ignored rather than refused.
TEST_F(DispatcherTest, OptionalArgumentsAcceptNullAndAbsence) {
  const Answer answer = harness.call("search_files", Json{{"path", "/"},
                                                          {"query", "q"},
                                                          {"maxResults", 10},
                                                          {"minSize", nullptr},
                                                          {"fileTypes", nullptr},
                                                          {"extra", 1}});
  ASSERT_TRUE(answer.ok) << answer.error;
  // Compared as text, so the order of the keys counts as well as their values.
  EXPECT_EQ(common::to_compact_json(answer.value),
            R"({"path":"/","query":"q","max":10,"min":null,"from":null,"types":null})");
}

TEST_F(DispatcherTest, BytesPayloadIsRejectedForKeyedArguments) {
  // No JSON at all stands for a call whose payload is raw bytes. It gets its own text, unlike the
  // array payload above, which is reported as a missing key.
  const Answer answer = harness.call("read_directory", std::nullopt);
  EXPECT_EQ(answer.error,
            "invalid args `path` for command `read_directory`: command read_directory expected a value for key path "
            "but the IPC call used a bytes payload");
}

TEST_F(DispatcherTest, UnknownNamesAreDeclinedUnanswered) {
  for (const char* name : {"READ_DIRECTORY", "read_directory ", "", "plugin:window|close"}) {
    // Starts as true so that the check below passes only if the harness itself reports the name as
    // unknown. Names match exactly: another case or a trailing space makes a different name.
    bool known = true;
    const Answer answer = harness.call(name, Json::object(), "main", &known);
    EXPECT_FALSE(known) << name;
    EXPECT_EQ(answer.times, 0);
  }
}

// The third argument is the calling window's label, and an empty one means there is no window.
// That refusal carries no "invalid args" prefix, as no key of the payload is at fault.
TEST_F(DispatcherTest, WindowArgumentNeedsAWindow) {
  EXPECT_EQ(harness.call("get_detach_path", Json::object(), "detached-1").value, "detached-1");
  EXPECT_EQ(harness.call("get_detach_path", Json::object(), "").error, "current webview is not a WebviewWindow");
}

TEST_F(DispatcherTest, FailuresAreAnsweredWithTheTextsThePageTellsKindsBy) {
  struct Case {
    FailureKind kind;
    const char* text;
    const char* answer;
  };
  // Cancelled and Unauthorized are answered with a fixed word whatever their text says, even when
  // context was put before it, as in "Cannot pack: Cancelled". The other kinds here keep their
  // full text.
  const Case cases[] = {
      {FailureKind::Failed, "Cannot delete file: gone", "Cannot delete file: gone"},
      {FailureKind::Cancelled, "Cancelled", "CANCELLED"},
      {FailureKind::Cancelled, "Cannot pack: Cancelled", "CANCELLED"},
      {FailureKind::Unauthorized, "The drive refused the access token", "UNAUTHORIZED"},
      {FailureKind::KeyringLocked, "Cannot save tokens: The keyring is locked",
       "Cannot save tokens: The keyring is locked"},
      {FailureKind::RenewalOutdated, "Cannot save tokens: outdated", "Cannot save tokens: outdated"},
  };
  for (const auto& c : cases) {
    // The kind travels as its number, since the probe command takes its arguments as JSON.
    const Answer failed = harness.call("fails", Json{{"kind", static_cast<int>(c.kind)}, {"text", c.text}});
    EXPECT_FALSE(failed.ok) << c.text;
    EXPECT_EQ(failed.error, c.answer);
    EXPECT_EQ(failed.times, 1);
  }
}

TEST_F(DispatcherTest, BodyErrorsAndPanicsAreAnsweredOnce) {
  const Answer failed = harness.call("fails", Json{{"kind", 0}, {"text", "failed"}});
  EXPECT_EQ(failed.error, "failed");
  EXPECT_EQ(failed.times, 1);
  // A text that never names a file keeps every character.
  EXPECT_EQ(harness.call("fails", Json{{"kind", 0}, {"text", std::string("a\0b", 3)}}).error, std::string("a\0b", 3));
  // Only the failure and the single answer are checked, not the wording given for a panic.
  const Answer panicked = harness.call("panics", Json::object());
  EXPECT_FALSE(panicked.ok);
  EXPECT_EQ(panicked.times, 1);
}

// Without a path the body has no result, which must arrive as a successful null and not as an
// error.
TEST_F(DispatcherTest, OptionalResultsAnswerNull) {
  EXPECT_EQ(harness.call("maybe", Json::object()).value, Json(nullptr));
  EXPECT_EQ(harness.call("maybe", Json{{"path", "p"}}).value, "p");
}

TEST_F(DispatcherTest, LaneCommandsRunOffTheCallingThreadAndAnswerArgumentErrorsThere) {
  const auto caller = std::this_thread::get_id();
  const Answer ran = harness.call("transfer_items", Json{{"opId", "op-1"}});
  EXPECT_EQ(ran.value, "op-1");
  // Has to be checked before the read_directory call below, which overwrites the recorded thread
  // with its own.
  EXPECT_NE(probe.body_thread.load(), caller);
  EXPECT_NE(ran.answered_on, caller);
  const Answer rejected = harness.call("transfer_items", Json::object());
  EXPECT_EQ(rejected.error,
            "invalid args `opId` for command `transfer_items`: command transfer_items missing required key opId");
  // The missing key is also found off the calling thread: a lane command's arguments are read and
  // refused there, not before it is handed over.
  EXPECT_NE(rejected.answered_on, caller);
  // Commands of the window's loop, by contrast, run and answer on the thread that dispatched them.
  const Answer sync = harness.call("read_directory", Json{{"path", "/x"}, {"showHidden", true}});
  EXPECT_EQ(probe.body_thread.load(), caller);
  EXPECT_EQ(sync.answered_on, caller);
}

}  // namespace
