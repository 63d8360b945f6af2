/*
 * Checks both directions of the traffic with the page: text from it is parsed into a request with
 * an id, a command and arguments, and values, failures, events and channel messages become JSON
 * text or script for it. Refused messages are checked for their wording and for the caller id that
 * can still be recovered from them. Lone surrogates tie the two directions together: a byte that
 * is not valid UTF-8 leaves as one and must come back as the same byte.
 */
#include "shell/ipc_message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using shell::parse_ipc_message;

TEST(IpcMessage, ReadsTheCallsTheBridgeWrites) {
  struct Case {
    std::string text;
    std::uint64_t id;
    std::string cmd;
    // Unset is not the same as empty. In the cases below a message without args reads as an empty
    // object, one with "bytes":true and no args as nullopt, and an explicit null as a JSON null.
    std::optional<Json> args;
  };
  // The id 18446744073709551615 is the largest 64-bit unsigned value and would lose digits if it
  // passed through a double. The command beside it keeps its capital and its trailing space, so
  // names are not tidied up. The surrogate pair in the last case is one character and becomes its
  // four UTF-8 bytes.
  const std::vector<Case> cases = {
      {R"({"id":1,"cmd":"read_directory","args":{"path":"/","showHidden":false}})", 1, "read_directory",
       Json{{"path", "/"}, {"showHidden", false}}},
      {R"({"id":2,"cmd":"load_session"})", 2, "load_session", Json::object()},
      {R"({"id":3,"cmd":"read_directory","bytes":true})", 3, "read_directory", std::nullopt},
      {R"({"id":4,"cmd":"x","bytes":false,"args":[1]})", 4, "x", Json::array({1})},
      {R"({"id":18446744073709551615,"cmd":"Load_session ","args":null})", 18446744073709551615ull, "Load_session ",
       Json(nullptr)},
      {R"({"id":5,"cmd":"p","args":{"path":"\ud83d\ude00"}})", 5, "p", Json{{"path", "\xF0\x9F\x98\x80"}}},
  };
  for (const Case& c : cases) {
    auto request = parse_ipc_message(c.text);
    // ASSERT leaves the test before the request is dereferenced, and the streamed error is
    // evaluated only when the assertion fails, so error() is not called on a request that was
    // read.
    ASSERT_TRUE(request.has_value()) << c.text << ": " << request.error().message;
    EXPECT_EQ(request->id, c.id) << c.text;
    EXPECT_EQ(request->cmd, c.cmd) << c.text;
    EXPECT_EQ(request->args, c.args) << c.text;
  }
}

TEST(IpcMessage, KeepsTheCallerOfAnUnreadableMessageWhenItCan) {
  struct Case {
    std::string text;
    // Unset where no caller can be told: the id is missing, negative, fractional or a string, or
    // the message does not open with it.
    std::optional<std::uint64_t> id;
  };
  // An id at the head of the message is recovered even when the rest cannot be parsed: the message
  // cut short after "args":{ still yields 9. The id has to be a whole number from 0 up, so -1, 1.5
  // and "1" yield none although their JSON is well formed.
  const std::vector<Case> cases = {
      {R"({"id":7,"cmd":"x","extra":"\ud800","args":{}})", 7},  // a lone surrogate outside the arguments
      {R"({"id":8,"cmd":"\ud800","args":{"path":"\ud800"}})", 8},
      {R"({"id":9,"cmd":"x","args":{)", 9},  // cut short
      {R"({"id":10,"cmd":"x","args":{"a":"b" "c"}})", 10},
      {"{\"id\":11,\"cmd\":\"x\xff\"}", 11},                 // not UTF-8
      {R"({"id":14,"cmd":"x","args":{"size":1e400}})", 14},  // a number beyond any double
      {R"({"id":,"cmd":"x"})", std::nullopt},
      {R"({"id":12})", 12},  // readable, but no command name
      {R"({"id":13,"cmd":7})", 13},
      {R"({"id":-1,"cmd":"x"})", std::nullopt},
      {R"({"id":1.5,"cmd":"x"})", std::nullopt},
      {R"({"id":"1","cmd":"x"})", std::nullopt},
      {R"({"cmd":"x","id":1)", std::nullopt},  // not the bridge's own prefix
      {R"([1,2])", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto request = parse_ipc_message(c.text);
    ASSERT_FALSE(request.has_value()) << c.text;
    EXPECT_EQ(request.error().id, c.id) << c.text;
    EXPECT_TRUE(request.error().message.starts_with("invalid IPC message: ")) << request.error().message;
    // The JSON library starts its exception texts with this tag; the parser's own prefix has to
    // replace it.
    EXPECT_EQ(request.error().message.find("[json.exception"), std::string::npos) << request.error().message;
  }
}

TEST(IpcMessage, AStringArgumentRefusedForItsTextIsNamedWithItsCommand) {
  const std::string spelled_utf8 = "invalid value: lone surrogates spelling valid UTF-8, a character written as bytes";
  const std::string lone = "invalid value: a lone surrogate that stands for no byte";
  struct Case {
    std::string text;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {R"({"id":15,"cmd":"read_directory","args":{"path":"caf\udcc3\udca9","showHidden":false}})",
       "invalid args `path` for command `read_directory`: " + spelled_utf8},
      {R"({"id":15,"cmd":"read_directory","args":{"path":"\ud800","showHidden":false}})",
       "invalid args `path` for command `read_directory`: " + lone},
      {R"({"id":15,"cmd":"x","args":{"path":"\udc00x"}})", "invalid args `path` for command `x`: " + lone},
      {R"({"id":15,"cmd":"transfer_items","args":{"opId":"o","sources":["/a",{"deep":"\udcc3\udca9"}]}})",
       "invalid args `sources` for command `transfer_items`: " + spelled_utf8},
  };
  for (const Case& c : cases) {
    auto request = parse_ipc_message(c.text);
    ASSERT_FALSE(request.has_value()) << c.text;
    EXPECT_EQ(request.error().id, 15u) << c.text;
    EXPECT_EQ(request.error().message, c.refusal) << c.text;
  }
  // A name a lone surrogate stands for still reads.
  auto bytes = parse_ipc_message(R"({"id":15,"cmd":"x","args":{"path":"caf\udcff"}})");
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
  EXPECT_EQ(bytes->args->at("path"), "caf\xFF");
}

TEST(IpcMessage, AMessageLargerThanTheBoundIsRefusedUnreadWithItsSize) {
  // The head stops inside the data string and is not valid JSON by itself, so the id 31 expected
  // below has to be recovered from the opening of the message alone.
  const std::string head = R"({"id":31,"cmd":"save_session","args":{"data":")";
  const std::string bound = std::to_string(shell::max_message_size);
  // As the bridge hands one over: only its head, and the size the page posted.
  auto refused = parse_ipc_message(head, shell::max_message_size + 1);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().id, 31u);
  EXPECT_EQ(refused.error().message, "invalid IPC message: " + std::to_string(shell::max_message_size + 1) +
                                         " long, more than the " + bound + " a message may be; not read");

  // Whole texts are measured too: one at the bound is read, one past it is not.
  std::string text = head + std::string(shell::max_message_size - head.size() - 3, 'x') + "\"}}";
  ASSERT_EQ(text.size(), shell::max_message_size);
  EXPECT_TRUE(parse_ipc_message(text).has_value());
  // One more x inside the string leaves the JSON valid, so its size is the only reason left to
  // refuse it.
  text.insert(head.size(), "x");
  auto past = parse_ipc_message(text);
  ASSERT_FALSE(past.has_value());
  EXPECT_EQ(past.error().id, 31u);
  EXPECT_TRUE(past.error().message.ends_with("more than the " + bound + " a message may be; not read"))
      << past.error().message;
}

// `levels` arrays nested inside each other, as the payload of an emitted event.
std::string emit_nested(std::size_t levels) {
  // With levels = 2 the payload is [[]], and the whole message is four levels deep: the message
  // object, its args and the two arrays.
  return R"({"id":21,"cmd":"plugin:event|emit","args":{"event":"e","payload":)" + std::string(levels, '[') +
         std::string(levels, ']') + "}}";
}

TEST(IpcMessage, RefusesMessagesNestedDeeperThanTheLimitAndKeepsTheirCaller) {
  // The message and its args are two levels, so this payload reaches the limit exactly.
  const std::size_t deepest_payload = shell::max_message_depth - 2;
  ASSERT_TRUE(parse_ipc_message(emit_nested(deepest_payload)).has_value());

  // The refusal names 256 levels, so a payload of 254 arrays is the deepest accepted and 255 is
  // the first refused. The depth of 100000 must end in the same ordinary refusal, not in a parser
  // that runs out of stack.
  for (std::size_t levels : {deepest_payload + 1, std::size_t{100000}}) {
    auto request = parse_ipc_message(emit_nested(levels));
    ASSERT_FALSE(request.has_value()) << levels;
    EXPECT_EQ(request.error().id, 21u);
    EXPECT_EQ(request.error().message, "invalid IPC message: nested deeper than 256 levels");
  }
  // A string that ends in an escaped backslash ends there: what follows counts.
  const std::string deep_after_backslash =
      R"({"id":23,"cmd":"x","args":{"a":"\\","b":)" + std::string(300, '[') + std::string(300, ']') + "}}";
  EXPECT_FALSE(parse_ipc_message(deep_after_backslash).has_value());
  // Brackets inside strings, escaped quotes included, are text and do not count.
  const std::string brackets = std::string(1000, '[') + "\\\"" + std::string(1000, '{');
  auto text = parse_ipc_message(R"({"id":22,"cmd":"x","args":{"a":")" + brackets + R"("}})");
  ASSERT_TRUE(text.has_value()) << text.error().message;
  EXPECT_EQ(text->args->at("a").get<std::string>().size(), 2001u);
}

// What the page gets must be one script value that reads back as the same JSON.
TEST(IpcMessage, ScriptLiteralsReadBackAsTheSameValue) {
  const std::vector<Json> values = {
      Json("plain"),
      Json("quotes \" and \\ backslashes"),
      Json("line\nbreaks\r\tand \x01 controls"),
      Json("separators \xE2\x80\xA8 and \xE2\x80\xA9 inside"),
      Json("</script><!--"),
      Json{{"nested", Json::array({1, 2.5, nullptr, true})}, {"empty", Json::object()}},
  };
  for (const Json& value : values) {
    std::string literal = shell::to_script_literal(value);
    // E2 80 A8 and E2 80 A9 are U+2028 and U+2029, which JSON allows raw in a string but older
    // JavaScript treats as line ends. They have to be written as escapes, and so does a newline.
    EXPECT_EQ(literal.find("\xE2\x80\xA8"), std::string::npos) << literal;
    EXPECT_EQ(literal.find("\xE2\x80\xA9"), std::string::npos) << literal;
    EXPECT_EQ(literal.find('\n'), std::string::npos) << literal;
    EXPECT_EQ(Json::parse(literal), value) << literal;
  }
}

TEST(IpcMessage, ANameThatIsNotUtf8ComesBackAsItWent) {
  // The page's JSON.parse and JSON.stringify keep the lone surrogates the answer spells.
  const std::string name = "/x/bad\xC3( \xFF\xFE.txt";
  const std::string literal = shell::to_script_literal(Json{{"path", name}});
  EXPECT_EQ(literal, R"({"path":"/x/bad\udcc3( \udcff\udcfe.txt"})");
  auto request = parse_ipc_message(R"({"id":3,"cmd":"delete_items","args":)" + literal + "}");
  ASSERT_TRUE(request.has_value()) << request.error().message;
  EXPECT_EQ(request->args->at("path"), name);
}

TEST(IpcMessage, AnswersAreTheJsonTextOfTheValueOrOfTheFailure) {
  const auto text_of = [](const Result<Json>& answer) {
    std::string storage;
    // The text is copied before storage goes out of scope, because what answer_text returns may
    // point into it.
    return std::string(shell::answer_text(answer, storage));
  };
  EXPECT_EQ(text_of(Json{{"a", 1}}), "{\"a\":1}");
  EXPECT_EQ(text_of(fail("Command x\"y not found")), "\"Command x\\\"y not found\"");
  EXPECT_EQ(text_of(Json(nullptr)), "null");
  EXPECT_EQ(text_of(Json("bad \xC3( name")), "\"bad \\udcc3( name\"");
  // A failure is display text.
  EXPECT_EQ(text_of(fail("Cannot delete bad\xC3(: gone")), "\"Cannot delete bad\xEF\xBF\xBD(: gone\"");
}

TEST(IpcMessage, EventsNameTheirListeners) {
  const std::vector<std::uint64_t> ids = {2, 9};
  // The guard in front makes the script do nothing in a page that has no window.__shell. The
  // listener ids travel as the last argument, so the page is told whom to call.
  EXPECT_EQ(shell::event_script("open-target", Json{{"path", "/a"}, {"select", false}}, ids),
            "window.__shell&&window.__shell.__emit(\"open-target\",{\"path\":\"/a\",\"select\":false},[2,9]);");
}

TEST(IpcMessage, ChannelsNameTheirCallback) {
  EXPECT_EQ(shell::channel_script(7, Json{{"paths", Json::array({"/w/a\u2028b"})}}),
            "window.__shell&&window.__shell.__channel(7,{\"paths\":[\"/w/a\\u2028b\"]});");
}

}  // namespace
