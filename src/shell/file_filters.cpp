/*
 * Turns a page's filter records into glob patterns for a file chooser; the first malformed record
 * or extension fails the whole list, so no partial set comes back.
 */
#include "shell/file_filters.h"

#include "common/ascii_case.h"
#include "shell/plugin_arguments.h"

namespace shell {

Result<std::string> extension_pattern(const std::string& extension) {
  if (extension == "*") return std::string("*");
  if (extension.empty()) return fail("a filter extension must not be empty");
  std::string pattern = "*.";
  for (char c : extension) {
    if (common::is_ascii_letter(c)) {
      // A letter becomes a class of both its cases and other accepted characters stay as they are,
      // so "mp3" gives "*.[mM][pP]3".
      pattern += '[';
      pattern += common::ascii_lower(c);
      pattern += common::ascii_upper(c);
      pattern += ']';
    } else if (common::is_ascii_digit(c) || c == '.' || c == '-' || c == '_' || c == '+') {
      pattern += c;
    } else {
      // Glob signs such as ? and [ end here, as does a * beside other characters, so an extension
      // cannot widen its own pattern.
      return fail("invalid filter extension " + extension);
    }
  }
  return pattern;
}

Result<std::vector<FileFilter>> read_file_filters(const Json& options) {
  std::vector<FileFilter> filters;
  auto found = options.find("filters");
  // Missing or null filters mean an empty list, whereas a filter with no extensions fails below.
  if (found == options.end() || found->is_null()) return filters;
  if (!found->is_array()) return fail("argument filters must be a list");
  for (const Json& entry : *found) {
    if (!entry.is_object()) return fail("a filter must be a record {name, extensions}");
    auto name = text_arg(entry, "name");
    if (!name) return fail(name.error());
    auto extensions = entry.find("extensions");
    if (extensions == entry.end() || !extensions->is_array() || extensions->empty()) {
      return fail("filter " + *name + " needs a list of extensions");
    }
    FileFilter filter{*name, {}};
    for (const Json& extension : *extensions) {
      if (!extension.is_string()) return fail("filter " + *name + " has an extension that is not a text");
      auto pattern = extension_pattern(extension.get<std::string>());
      if (!pattern) return fail(pattern.error());
      filter.patterns.push_back(std::move(*pattern));
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace shell
