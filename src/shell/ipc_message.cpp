#include "shell/ipc_message.h"

#include <charconv>

namespace shell {
namespace {

constexpr std::string_view id_prefix = "{\"id\":";

// The id of a message the JSON reader refused, when the bridge's own prefix is intact.
std::optional<std::uint64_t> leading_id(std::string_view text) {
  if (!text.starts_with(id_prefix)) return std::nullopt;
  std::string_view rest = text.substr(id_prefix.size());
  std::uint64_t id = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
  if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != ',') {
    return std::nullopt;
  }
  return id;
}

// The reader's description without its "[json.exception...] " tag.
std::string reader_description(const std::exception& error) {
  std::string_view text = error.what();
  if (text.starts_with('[')) {
    if (auto close = text.find("] "); close != std::string_view::npos) text.remove_prefix(close + 2);
  }
  return std::string(text);
}

}  // namespace

tl::expected<IpcRequest, IpcParseError> parse_ipc_message(std::string_view text) {
  Json message;
  try {
    message = Json::parse(text);
  } catch (const Json::parse_error& error) {
    return tl::unexpected(IpcParseError{leading_id(text), "invalid IPC message: " + reader_description(error)});
  }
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
  std::string text = to_compact_json(value);
  // JSON allows the two line separators raw inside strings; older script grammars do not.
  std::string safe;
  safe.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 3, "\xE2\x80\xA8") == 0) {
      safe += "\\u2028";
      at += 2;
    } else if (text.compare(at, 3, "\xE2\x80\xA9") == 0) {
      safe += "\\u2029";
      at += 2;
    } else {
      safe += text[at];
    }
  }
  return safe;
}

std::string answer_script(std::uint64_t id, const Result<Json>& answer) {
  const bool ok = answer.has_value();
  const std::string value = ok ? to_script_literal(*answer) : to_script_literal(Json(answer.error()));
  return "window.__shell&&window.__shell.__answer(" + std::to_string(id) + "," + (ok ? "true" : "false") + "," +
         value + ");";
}

std::string event_script(std::string_view event, const Json& payload, std::span<const std::uint64_t> listener_ids) {
  Json ids = Json::array();
  for (std::uint64_t id : listener_ids) ids.push_back(id);
  return "window.__shell&&window.__shell.__emit(" + to_script_literal(Json(std::string(event))) + "," +
         to_script_literal(payload) + "," + to_compact_json(ids) + ");";
}

std::string channel_script(std::uint64_t channel_id, const Json& payload) {
  return "window.__shell&&window.__shell.__channel(" + std::to_string(channel_id) + "," + to_script_literal(payload) +
         ");";
}

}  // namespace shell
