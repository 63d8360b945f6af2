// How the shell's plug-in commands read the arguments a page passed: each reader answers the
// value or a failure that names the argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"

namespace shell {

// The value of `key` in the call's arguments, or a failure naming the key.
Result<std::string> text_arg(const Json& args, const char* key);
Result<std::uint64_t> id_arg(const Json& args, const char* key);
// An argument that may be left out or null: nothing then, a failure when it has another type.
Result<std::optional<std::string>> optional_text(const Json& object, const std::string& key);
Result<bool> optional_flag(const Json& object, const std::string& key);
// `text`, the argument `key`, as a path: refused when it holds a NUL, which a system call would
// cut at, or is longer than the system takes, as the program's argument reader refuses them.
Result<std::string> path_text(std::string_view key, std::string text);
// An optional argument that is a path: as optional_text, refused as path_text refuses.
Result<std::optional<std::string>> optional_path(const Json& object, const std::string& key);
// Whether `text` holds only ASCII letters, digits and - / : _, the characters of window labels and
// event names.
bool is_name_text(std::string_view text);
// The value of `key` when `args` is a record holding it, else null.
const Json* find_arg(const Json& args, const char* key);

}  // namespace shell
