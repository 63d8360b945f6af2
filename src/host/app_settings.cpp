/*
 * Looks a setting up in the environment first and opens the file only when no variable is set, so
 * an override works even beside a damaged file. Each lookup that reaches the file parses it again,
 * so an edit counts from the next read.
 */
#include "host/app_settings.h"

#include <cstdlib>
#include <filesystem>

#include "common/ascii_case.h"
#include "common/json.h"
#include "host/data_dir.h"
#include "host/text_file.h"

namespace host::settings {
namespace {

constexpr const char* kSettingsFile = "settings.json";

Result<std::optional<std::string>> read_from_file(std::string_view key) {
  auto path = data_file_path(kSettingsFile);
  if (!path) return std::optional<std::string>{};
  std::error_code error;
  // With the error code, exists does not throw: a path that cannot be examined gives false and
  // counts as no file.
  if (!std::filesystem::exists(*path, error)) return std::optional<std::string>{};
  auto text = read_utf8_file(*path);
  if (!text) return fail(text.error().within("Cannot read settings: "));
  auto document = common::parse_json(*text, common::max_record_depth, std::nullopt);
  if (!document) return fail(document.error().within("Cannot read settings: " + *path + " is not a JSON object: "));
  if (!document->is_object()) return fail("Cannot read settings: " + *path + " is not a JSON object");
  auto found = document->find(key);
  // A null value counts as unset, like a missing key; an empty string is returned as a value.
  if (found == document->end() || found->is_null()) return std::optional<std::string>{};
  if (!found->is_string()) return fail("Cannot read settings: \"" + std::string(key) + "\" is not a text");
  return std::optional<std::string>{found->get<std::string>()};
}

}  // namespace

std::string environment_name(std::string_view key) { return "FM_" + common::ascii_upper(key); }

Result<std::optional<std::string>> read(std::string_view key) {
  // A variable set to empty text still hides the file's value, since only a null pointer falls
  // through.
  if (const char* value = std::getenv(environment_name(key).c_str())) return std::optional<std::string>{value};
  return read_from_file(key);
}

}  // namespace host::settings
