#include "shell/ipc_message.h"

#include <algorithm>
#include <charconv>

#include "common/json_lexer.h"
#include "common/utf8.h"
#include "shell/shell.h"

namespace shell {
namespace {

constexpr std::string_view id_prefix = "{\"id\":";
constexpr std::string_view cmd_prefix = "\"cmd\":";

// The id and the command name of a message the JSON reader refused, as far as the bridge's own
// prefix `{"id":N,"cmd":"name",` is intact.
struct LeadingCall {
  std::optional<std::uint64_t> id;
  std::optional<std::string> cmd;
};

LeadingCall leading_call(std::string_view text) {
  if (!text.starts_with(id_prefix)) return {};
  std::string_view rest = text.substr(id_prefix.size());
  std::uint64_t id = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
  if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != ',') {
    return {};
  }
  rest = rest.substr(end - rest.data() + 1);
  if (!rest.starts_with(cmd_prefix)) return {id, std::nullopt};
  common::JsonLexer lexer(rest.substr(cmd_prefix.size()), std::nullopt);
  std::string cmd;
  if (lexer.peek() != '"' || !lexer.read_string(cmd) || !lexer.accept(',')) return {id, std::nullopt};
  return {id, std::move(cmd)};
}

// Why a message the JSON reader refused cannot be read: where the fault is in the text of an
// argument, named as the arguments' reader names it.
IpcParseError unreadable(std::string_view text, common::JsonReadFailure failure) {
  LeadingCall call = leading_call(text);
  const auto& members = failure.members;
  if (call.cmd && failure.string_fault && members.size() >= 2 && members[0] == "args") {
    return {call.id, argument_refusal(*call.cmd, members[1], "invalid value: " + std::string(*failure.string_fault))};
  }
  return {call.id, "invalid IPC message: " + failure.text};
}

// The compact text of `value`: a carried common::RawJson's own bytes, anything else written into
// `storage`. Views `value` or `storage`.
std::string_view compact_text(const Json& value, std::string& storage) {
  if (common::carries_raw_json(value)) {
    const auto& bytes = value.get_binary();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
  storage = common::to_compact_json(value);
  return storage;
}

// Appends `text` with the two line separators escaped: JSON allows them raw inside strings,
// older script grammars do not.
void append_script_safe(std::string& out, std::string_view text) {
  std::size_t unwritten = 0;
  for (std::size_t at = text.find("\xE2\x80"); at != std::string_view::npos; at = text.find("\xE2\x80", at + 1)) {
    if (at + 2 >= text.size() || (text[at + 2] != '\xA8' && text[at + 2] != '\xA9')) continue;
    out.append(text, unwritten, at - unwritten);
    out += text[at + 2] == '\xA8' ? "\\u2028" : "\\u2029";
    unwritten = at + 3;
  }
  out.append(text, unwritten);
}

}  // namespace

tl::expected<IpcRequest, IpcParseError> parse_ipc_message(std::string_view text, std::size_t size) {
  if (size = std::max(size, text.size()); size > max_message_size) {
    return tl::unexpected(IpcParseError{leading_call(text.substr(0, oversized_message_head)).id,
                                        "invalid IPC message: " + std::to_string(size) + " long, more than the " +
                                            std::to_string(max_message_size) + " a message may be; not read"});
  }
  auto parsed = common::read_json(text, max_message_depth);
  if (!parsed) return tl::unexpected(unreadable(text, std::move(parsed.error())));
  Json& message = *parsed;
  if (!message.is_object()) return tl::unexpected(IpcParseError{std::nullopt, "invalid IPC message: not an object"});

  auto id = message.find("id");
  if (id == message.end() || !id->is_number_unsigned()) {
    return tl::unexpected(IpcParseError{std::nullopt, "invalid IPC message: no call id"});
  }
  IpcRequest request;
  request.id = id->get<std::uint64_t>();

  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) {
    return tl::unexpected(IpcParseError{request.id, "invalid IPC message: no command name"});
  }
  request.cmd = cmd->get<std::string>();

  if (auto bytes = message.find("bytes"); bytes != message.end() && *bytes == true) return request;
  auto args = message.find("args");
  request.args = args == message.end() ? Json::object() : std::move(*args);
  return request;
}

std::string to_script_literal(const Json& value) {
  std::string storage;
  const std::string_view text = compact_text(value, storage);
  std::string literal;
  literal.reserve(text.size());
  append_script_safe(literal, text);
  return literal;
}

std::string_view answer_text(const Result<Json>& answer, std::string& storage) {
  if (!answer) {
    // A failure is a text to show: a name in it need not come back.
    storage = common::to_compact_json(Json(common::repair_utf8(answer.error().text)));
    return storage;
  }
  return compact_text(*answer, storage);
}

std::string event_script(std::string_view event, const Json& payload, std::span<const std::uint64_t> listener_ids) {
  Json ids = Json::array();
  for (std::uint64_t id : listener_ids) ids.push_back(id);
  return "window.__shell&&window.__shell.__emit(" + to_script_literal(Json(std::string(event))) + "," +
         to_script_literal(payload) + "," + common::to_compact_json(ids) + ");";
}

std::string channel_script(std::uint64_t channel_id, const Json& payload) {
  return "window.__shell&&window.__shell.__channel(" + std::to_string(channel_id) + "," + to_script_literal(payload) +
         ");";
}

}  // namespace shell
