/*
 * Turns members of a page's JSON arguments into typed values, or into a failure that carries the
 * member's name. The required readers go through find_arg, so arguments that are no object read as
 * a missing key. The optional readers look the key up directly and treat null like absence, and
 * path arguments pass path_text once their type is known.
 */
#include "shell/plugin_arguments.h"

#include <algorithm>

#include "common/ascii_case.h"
#include "common/path_rules.h"

namespace shell {

const Json* find_arg(const Json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto found = args.find(key);
  return found == args.end() ? nullptr : &*found;
}

Result<std::string> text_arg(const Json& args, const char* key) {
  const Json* found = find_arg(args, key);
  if (found == nullptr || !found->is_string()) return fail(std::string("missing text argument ") + key);
  return found->get<std::string>();
}

Result<std::uint64_t> id_arg(const Json& args, const char* key) {
  const Json* found = find_arg(args, key);
  // Absent, negative, fractional and textual values share one failure: -1, 1.5 and "7" are all
  // reported as a missing id.
  if (found == nullptr || !found->is_number_unsigned()) return fail(std::string("missing id argument ") + key);
  return found->get<std::uint64_t>();
}

Result<std::optional<std::string>> optional_text(const Json& object, const std::string& key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) return fail("argument " + key + " must be a text");
  return found->get<std::string>();
}

Result<std::string> path_text(std::string_view key, std::string text) {
  const auto refused = [&](std::string_view why) {
    return fail("argument " + std::string(key) + ": invalid value: " + std::string(why));
  };
  if (text.find('\0') != std::string::npos) {
    return refused("a string holding a NUL character, expected a path, which cannot hold one");
  }
  if (auto too_long = common::path_rules::length_refusal(text)) return refused(*too_long);
  return text;
}

Result<std::optional<std::string>> optional_path(const Json& object, const std::string& key) {
  auto text = optional_text(object, key);
  // Hands back a failure and an absent value unchanged, so path_text sees only a text that is
  // really there.
  if (!text || !*text) return text;
  auto path = path_text(key, std::move(**text));
  if (!path) return fail(path.error());
  return std::optional<std::string>(std::move(*path));
}

Result<bool> optional_flag(const Json& object, const std::string& key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return false;
  if (!found->is_boolean()) return fail("argument " + key + " must be true or false");
  return found->get<bool>();
}

bool is_name_text(std::string_view text) {
  // An empty text passes, since all_of holds when there is no character to test.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return common::is_ascii_alnum(c) || c == '-' || c == '/' || c == ':' || c == '_'; });
}

}  // namespace shell
