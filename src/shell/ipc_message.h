// The bridge's wire format: what a page posts for one call, and the script texts the shell
// evaluates in the page to answer it or to deliver an event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "common/json.h"
#include "common/result.h"

namespace shell {

// One call as the page posted it: `{"id":N,"cmd":"name","args":{...}}`, or `"bytes":true`
// in place of `args` when the page passed a raw byte payload.
struct IpcRequest {
  std::uint64_t id = 0;
  std::string cmd;
  std::optional<Json> args;  // none: a raw byte payload
};

// A message that could not be read; `id` is set when its caller can still be answered.
struct IpcParseError {
  std::optional<std::uint64_t> id;
  std::string message;
};

// How deep arrays and objects may nest in a message, the message itself being the first level.
// Values are copied and written out recursively, so a deeper one could exhaust a thread's stack;
// the page's own calls and event payloads stay within a dozen levels.
inline constexpr std::size_t max_message_depth = 256;

// The largest message a page may post, in bytes or in the UTF-16 units the page counts: far above
// its largest calls (a session of many tabs, thousands of selected paths), so that a page
// cannot hold the window's loop reading one.
inline constexpr std::size_t max_message_size = std::size_t{64} << 20;

// A message as the page posted it: its whole text, or, where `size` is above
// `max_message_size`, only as much of its head as names its call, the rest left unread.
struct PostedMessage {
  std::string text;
  std::size_t size = 0;
};

// How much of a message larger than `max_message_size` is read: enough for the bridge's prefix.
inline constexpr std::size_t oversized_message_head = 64;

// Reads a posted message (by common/json.h: its lone surrogates are parts of names). A message
// that is not valid JSON (lone surrogates that stand for nothing included), that nests deeper
// than `max_message_depth` or that is larger than `max_message_size` (refused unread, `size`
// being what the page posted) still yields the caller's id when it begins the way the bridge
// writes it; a string argument refused for its text is named as the arguments' reader names it.
tl::expected<IpcRequest, IpcParseError> parse_ipc_message(std::string_view text, std::size_t size);
inline tl::expected<IpcRequest, IpcParseError> parse_ipc_message(std::string_view text) {
  return parse_ipc_message(text, text.size());
}

// JSON text that is also a safe script expression: what is not UTF-8 as lone surrogates,
// U+2028/U+2029 escaped.
std::string to_script_literal(const Json& value);

// The page function that settles a pending call. It is called with the arguments `id` (the
// call's number), `ok` (1 when it succeeded, else 0), `text` (`answer_text`, or one of its
// `answer_pieces`), which the page reads with its JSON parser (far faster than a script literal
// in an expression like this one), `part` (the piece's number, from 0) and `more` (1 when
// further pieces follow). It answers false when the page takes none of the answer's further
// pieces (the call is settled, or its taker stopped).
inline constexpr std::string_view answer_function_body =
    "return window.__shell?window.__shell.__answerText(id,ok,text,part,more):false;";

// The JSON text of `answer`: its value, or the text of its failure (invalid UTF-8 there replaced
// with U+FFFD). Views `answer` (a carried
// common::RawJson's own bytes, not copied) or `storage`.
std::string_view answer_text(const Result<Json>& answer, std::string& storage);

// Script that hands `payload` of `event` to the page's listeners `listener_ids`.
std::string event_script(std::string_view event, const Json& payload, std::span<const std::uint64_t> listener_ids);

// Script that hands `payload` to the callback the page registered as channel `channel_id`.
std::string channel_script(std::uint64_t channel_id, const Json& payload);

}  // namespace shell
