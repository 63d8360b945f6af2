/*
 * Turns the JSON arguments of one command into typed values, with a single rejection as the shared
 * state. The public readers go through lookup, which finds the value and yields nothing once a
 * rejection exists, then check the type and, for strings, the content in string_of. A failed read
 * returns an empty or zero value that looks like a real one, so rejection() or answer() has to be
 * consulted before the values are used. Null counts as absent for the optional readers but as a
 * wrong type for the required ones.
 */
#include "dispatch/arg_reader.h"

#include <algorithm>
#include <limits>

#include "common/path_rules.h"

namespace dispatch {
namespace {

// The found value as the JSON reader's mismatch descriptions name it.
std::string describe_found(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + common::to_compact_json(value) + "`";
    case Json::value_t::string:
      // Shortened before it is written as JSON, so the cut cannot fall inside an escape such as \n
      // and the closing quote is kept.
      return "string " + common::to_compact_json(Json(common::quoted_head(value.get_ref<const std::string&>())));
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "unexpected value";
  }
}

std::string invalid_type(const Json& found, std::string_view expected) {
  return "invalid type: " + describe_found(found) + ", expected " + std::string(expected);
}

}  // namespace

// `args` and `app` are kept by reference and must outlive the reader; the command name is copied.
ArgReader::ArgReader(std::string_view command, const std::optional<Json>& args, AppHandle& app,
                     std::shared_ptr<shell::Window> window, CancelFlag cancel)
    : command_(command), args_(args), app_(app), window_(std::move(window)), cancel_(std::move(cancel)) {}

CancelFlag ArgReader::cancel_flag() {
  // The new flag is stored, so repeated calls share one flag.
  if (!cancel_) cancel_ = std::make_shared<std::atomic<bool>>(false);
  return cancel_;
}

void ArgReader::reject(std::string_view key, const std::string& detail) {
  // Overwrites whatever is there. The first rejection survives because readers get here only after
  // lookup has found none, and return right after rejecting.
  rejection_ = shell::argument_refusal(command_, key, detail);
}

const Json* ArgReader::lookup(std::string_view key, bool required) {
  if (rejection_) return nullptr;
  // A bytes payload fails optional reads too, whatever `required` says.
  if (!args_) {
    reject(key, "command " + command_ + " expected a value for key " + std::string(key) +
                    " but the IPC call used a bytes payload");
    return nullptr;
  }
  const Json* value = nullptr;
  // JSON that is not an object has no keys, so a required read reports a missing key and an
  // optional one sees an absent value.
  if (args_->is_object()) {
    if (auto found = args_->find(key); found != args_->end()) value = &*found;
  }
  // A key holding null is found and passes here; the caller's type check then refuses it, as in
  // "invalid type: null, expected a string".
  if (value == nullptr && required) {
    reject(key, "command " + command_ + " missing required key " + std::string(key));
  }
  return value;
}

std::optional<std::string> ArgReader::string_of(std::string_view key, const Json& value, TextKind kind) {
  if (!value.is_string()) {
    reject(key, invalid_type(value, "a string"));
    return std::nullopt;
  }
  const auto& text = value.get_ref<const std::string&>();
  if (kind != TextKind::any && text.find('\0') != std::string::npos) {
    reject(
        key,
        "invalid value: a string holding a NUL character, expected a path, a name or a handle, which cannot hold one");
    return std::nullopt;
  }
  if (kind == TextKind::path) {
    // The length rules see only texts already known to hold no NUL.
    if (auto too_long = common::path_rules::length_refusal(text)) {
      reject(key, "invalid value: " + *too_long);
      return std::nullopt;
    }
  }
  return text;
}

std::string ArgReader::required_string(std::string_view key, TextKind kind) {
  const Json* value = lookup(key, true);
  if (value == nullptr) return {};
  return string_of(key, *value, kind).value_or("");
}

std::string ArgReader::one_of(std::string_view key, std::span<const std::string_view> allowed) {
  std::string value = text(key);
  // The rejection is tested first: after a failed read the value is empty, and comparing it with
  // the choices would replace the real reason with a misleading one.
  if (rejection_ || std::find(allowed.begin(), allowed.end(), value) != allowed.end()) return value;
  std::string expected;
  for (const auto& choice : allowed) {
    expected += (expected.empty() ? "" : ", ") + common::to_compact_json(Json(std::string(choice)));
  }
  reject(key, "invalid value: " + describe_found(Json(value)) + ", expected one of " + expected);
  return {};
}

std::optional<std::string> ArgReader::optional_string(std::string_view key, TextKind kind) {
  const Json* value = lookup(key, false);
  if (value == nullptr || value->is_null()) return std::nullopt;
  return string_of(key, *value, kind);
}

std::vector<std::string> ArgReader::strings(std::string_view key, TextKind kind) {
  const Json* value = lookup(key, true);
  if (value == nullptr) return {};
  if (!value->is_array()) {
    reject(key, invalid_type(*value, "a sequence"));
    return {};
  }
  std::vector<std::string> items;
  items.reserve(value->size());
  for (const Json& item : *value) {
    auto text = string_of(key, item, kind);
    // One bad item discards the whole list; the rejection names the list's key, not the item's
    // position.
    if (!text) return {};
    items.push_back(std::move(*text));
  }
  return items;
}

std::optional<std::vector<std::string>> ArgReader::optional_strings(std::string_view key, TextKind kind) {
  const Json* value = lookup(key, false);
  if (value == nullptr || value->is_null()) return std::nullopt;
  // Looks the key up a second time, now as required, which cannot report it missing since it was
  // just found.
  auto items = strings(key, kind);
  // Tells a failed list from an empty one: `[]` returns an empty vector, not none.
  if (rejection_) return std::nullopt;
  return items;
}

std::string ArgReader::text(std::string_view key) { return required_string(key, TextKind::no_nul); }
std::string ArgReader::any_text(std::string_view key) { return required_string(key, TextKind::any); }
std::string ArgReader::path(std::string_view key) { return required_string(key, TextKind::path); }

std::optional<std::string> ArgReader::optional_text(std::string_view key) {
  return optional_string(key, TextKind::no_nul);
}
std::optional<std::string> ArgReader::optional_path(std::string_view key) {
  return optional_string(key, TextKind::path);
}

std::vector<std::string> ArgReader::texts(std::string_view key) { return strings(key, TextKind::no_nul); }
std::vector<std::string> ArgReader::paths(std::string_view key) { return strings(key, TextKind::path); }

std::optional<std::vector<std::string>> ArgReader::optional_texts(std::string_view key) {
  return optional_strings(key, TextKind::no_nul);
}
std::optional<std::vector<std::string>> ArgReader::optional_paths(std::string_view key) {
  return optional_strings(key, TextKind::path);
}

std::optional<std::uint64_t> ArgReader::optional_u64(std::string_view key) {
  const Json* value = lookup(key, false);
  if (value == nullptr || value->is_null()) return std::nullopt;
  // Has to come before the integer test, which also accepts unsigned numbers: 2^63 read as a
  // signed value would turn negative and be refused.
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  if (value->is_number_integer()) {
    // Signed storage can still hold a value that is not negative, so 5 passes and -1 is rejected
    // as an invalid value. A float such as 3.0 is neither kind and falls to the type rejection
    // below.
    if (value->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(value->get<std::int64_t>());
    reject(key, "invalid value: " + describe_found(*value) + ", expected u64");
    return std::nullopt;
  }
  reject(key, invalid_type(*value, "u64"));
  return std::nullopt;
}

std::uint64_t ArgReader::size(std::string_view key) {
  const Json* value = lookup(key, true);
  if (value == nullptr) return 0;
  // optional_u64 would take null for an absent value and return none without a rejection, so a
  // required size would silently read as 0.
  if (value->is_null()) {
    reject(key, invalid_type(*value, "usize"));
    return 0;
  }
  auto number = optional_u64(key);
  // None here means optional_u64 has already recorded the rejection.
  return number.value_or(0);
}

bool ArgReader::boolean(std::string_view key) {
  const Json* value = lookup(key, true);
  if (value == nullptr) return false;
  if (!value->is_boolean()) {
    reject(key, invalid_type(*value, "a boolean"));
    return false;
  }
  return value->get<bool>();
}

std::shared_ptr<shell::Window> ArgReader::window() {
  if (rejection_) return nullptr;
  // No argument key is involved, so the text is stored directly instead of going through reject;
  // as with arguments, later reads then stop.
  if (!window_) rejection_ = "current webview is not a WebviewWindow";
  return window_;
}

}  // namespace dispatch
