/*
 * Checks who may run which command when a page posts a message, and what answer comes back. A
 * helper gives the router a fake window, a fake plug-in runner and a fake program handler, and
 * each of them writes what it did to one shared log. The tests compare that whole log, so a
 * command that ran when it shouldn't, a missing answer, a second answer or a wrong order all show
 * up as a difference.
 */
#include "shell/call_routing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_shell.h"

namespace {

using shell::CommandCall;
using shell::CommandHandler;

// Routes `message` from the page in window `label` and tells what became of it, in order: which
// side ran it and with what, then each answer. The program knows only `read_directory`. The page
// posted `posted_size` (all of `message` where 0).
std::vector<std::string> route(const std::string& label, bool from_app_origin, const std::string& message,
                               bool with_program = true, std::size_t posted_size = 0) {
  // The fakes below hold this log by reference. That works because they answer at once, before
  // this function returns.
  std::vector<std::string> log;
  const auto window = std::make_shared<test_support::FakeWindow>(label);
  const CommandHandler program = [&log](CommandCall call) {
    // Returning false without answering says that the command isn't known here, and the router
    // then answers "not found" itself. Answering before returning false would put two answers in
    // the log.
    if (call.name != "read_directory") return false;
    // Absent args mean that the call came with a byte payload. A message with neither args nor
    // bytes arrives with an empty record instead, as the row for id 9 shows.
    log.push_back("program " + call.name + " " + (call.args ? common::to_compact_json(*call.args) : "bytes") +
                  " from " + (call.window ? call.window->label() : "no window"));
    call.answer(Json(nullptr));
    return true;
  };
  // An empty std::function stands for a shell that has no program commands at all.
  const CommandHandler no_program;
  const shell::CallTargets targets{
      .answer_to =
          [&log](std::uint64_t id) {
            // The id is copied because the returned function is called after the answer_to call
            // that made it has ended.
            return [&log, id](Result<Json> result) {
              log.push_back("answer " + std::to_string(id) + ": " + (result ? "ok" : result.error().text));
            };
          },
      .run_plugin =
          [&log](const std::string& name, const Json& args, std::function<void(Result<Json>)> answer) {
            log.push_back("plugin " + name + " " + common::to_compact_json(args));
            answer(Json(nullptr));
          },
      .run_program = with_program ? program : no_program,
  };
  // The size is passed apart from the text, so a test can claim a huge message while handing over
  // only its beginning.
  shell::route_page_call(shell::PostedMessage{message, posted_size == 0 ? message.size() : posted_size},
                         shell::PageCaller{label, from_app_origin, window}, targets);
  return log;
}

// For plug-in commands the origin and the window's grants are checked before the form of the
// arguments, so id 6, which fails on both counts, gets the ACL answer. Program commands need only
// the application's origin. A malformed message is answered only if its id can be read; otherwise
// there is no call to answer and the log stays empty.
TEST(CallRouting, SendsEachCallWhereTheCallerMayGo) {
  const struct {
    const char* what;
    const char* label;
    bool from_app_origin;
    std::string message;
    std::vector<std::string> happened;
  } cases[] = {
      {"a granted plug-in command",
       "main",
       true,
       R"({"id":1,"cmd":"plugin:window|close","args":{"label":"main"}})",
       {R"(plugin plugin:window|close {"label":"main"})", "answer 1: ok"}},
      {"a plug-in command the window's grants lack",
       "tab-ghost-1",
       true,
       R"({"id":2,"cmd":"plugin:window|close","args":{}})",
       {"answer 2: Command plugin:window|close not allowed by ACL"}},
      {"a plug-in command outside the grant table",
       "main",
       true,
       R"({"id":3,"cmd":"plugin:unknown|thing","args":{}})",
       {"answer 3: Command plugin:unknown|thing not allowed by ACL"}},
      {"a granted plug-in command from another origin",
       "main",
       false,
       R"({"id":4,"cmd":"plugin:window|close","args":{}})",
       {"answer 4: Command plugin:window|close not allowed by ACL"}},
      {"a plug-in command with a byte payload",
       "main",
       true,
       R"({"id":5,"cmd":"plugin:window|close","bytes":true})",
       {"answer 5: Command plugin:window|close takes JSON arguments"}},
      {"the grants are asked before the arguments",
       "tab-ghost-1",
       true,
       R"({"id":6,"cmd":"plugin:window|close","bytes":true})",
       {"answer 6: Command plugin:window|close not allowed by ACL"}},
      {"a program command",
       "main",
       true,
       R"({"id":7,"cmd":"read_directory","args":{"path":"/"}})",
       {R"(program read_directory {"path":"/"} from main)", "answer 7: ok"}},
      {"a program command with a byte payload",
       "main",
       true,
       R"({"id":8,"cmd":"read_directory","bytes":true})",
       {"program read_directory bytes from main", "answer 8: ok"}},
      {"program commands are outside the grants",
       "tab-ghost-1",
       true,
       R"({"id":9,"cmd":"read_directory"})",
       {"program read_directory {} from tab-ghost-1", "answer 9: ok"}},
      {"a program command from another origin",
       "main",
       false,
       R"({"id":10,"cmd":"read_directory","args":{}})",
       {"answer 10: Command read_directory not allowed by ACL"}},
      {"another origin learns nothing of which commands exist",
       "main",
       false,
       R"({"id":11,"cmd":"no_such","args":{}})",
       {"answer 11: Command no_such not allowed by ACL"}},
      {"an unknown command",
       "main",
       true,
       R"({"id":12,"cmd":"no_such","args":{}})",
       {"answer 12: Command no_such not found"}},
      {"a malformed message that names its call",
       "main",
       true,
       R"({"id":13})",
       {"answer 13: invalid IPC message: no command name"}},
      {"a malformed message that does not", "main", true, R"({"cmd":"read_directory","args":{}})", {}},
      {"a message that is not JSON", "main", true, "[1,", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(route(c.label, c.from_app_origin, c.message), c.happened) << c.what;
  }
}

// The text breaks off inside a string, so it can't be parsed as JSON, yet the id 14 at its start
// is still found and the page's call gets its answer. The claimed size is one more than the limit,
// the smallest that must be refused.
TEST(CallRouting, AMessageTooLargeToReadIsAnsweredWithoutRunningIt) {
  const std::size_t posted = shell::max_message_size + 1;
  EXPECT_EQ(
      route("main", true, R"({"id":14,"cmd":"read_directory","args":{"path":"/aaaaaaaa)", true, posted),
      std::vector<std::string>{"answer 14: invalid IPC message: " + std::to_string(posted) + " long, more than the " +
                               std::to_string(shell::max_message_size) + " a message may be; not read"});
}

// The same message runs when a program handler is present. Without one the call must still be
// answered, or the page would wait for ever.
TEST(CallRouting, WithoutProgramCommandsEveryProgramCallIsNotFound) {
  EXPECT_EQ(route("main", true, R"({"id":1,"cmd":"read_directory","args":{}})", false),
            std::vector<std::string>{"answer 1: Command read_directory not found"});
}

}  // namespace
