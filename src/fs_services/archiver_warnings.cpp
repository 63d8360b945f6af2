/*
 * Picks the items an archiver complained about out of its printed text. One pass over the lines
 * switches between inside and outside a warning list, and the lines inside become pairs of path
 * and cause. Without such lines a single fallback warning is built, so the result is never empty.
 */
#include "fs_services/archiver_warnings.h"

#include <sstream>

namespace fs_services {
namespace {

constexpr std::string_view list_end = "----------------";

bool opens_list(std::string_view line) {
  return line == "Scan WARNINGS for files and folders:" || line == "WARNINGS for files:";
}

std::string_view without_trailing(std::string_view text, char unwanted) {
  while (!text.empty() && (text.back() == unwanted || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// "path : errno=13 : Permission denied" (a path may hold " : " itself, the errno part never).
ArchiverWarning warning_of(std::string_view line) {
  // The last match is taken, so "a : b : errno=13 : Permission denied" splits into "a : b" and
  // "Permission denied".
  std::size_t split = line.rfind(" : errno=");
  std::string_view cause;
  if (split != std::string_view::npos) {
    cause = line.substr(split + 3);
    const std::size_t text = cause.find(" : ");
    cause = text == std::string_view::npos ? cause : cause.substr(text + 3);
  } else {
    split = line.rfind(" : ");
    cause = split == std::string_view::npos ? std::string_view("warning") : line.substr(split + 3);
  }
  const std::string_view path = line.substr(0, split);
  // A lone "/" stays whole, since trimming it would leave no path.
  return {std::string(path.size() > 1 ? without_trailing(path, '/') : path), std::string(cause)};
}

}  // namespace

std::vector<ArchiverWarning> archiver_warnings(std::string_view output) {
  std::vector<ArchiverWarning> warnings;
  std::string first_warning, last_line;
  std::istringstream lines{std::string(output)};
  bool in_list = false;
  for (std::string read; std::getline(lines, read);) {
    const std::string_view line = without_trailing(read, '\r');
    // Blank lines neither end a list nor count as the last line.
    if (line.empty()) continue;
    last_line = line;
    if (line.starts_with("WARNING") && first_warning.empty()) first_warning = line;
    if (opens_list(line)) {
      in_list = true;
    } else if (line == list_end) {
      in_list = false;
    } else if (in_list) {
      warnings.push_back(warning_of(line));
    }
  }
  if (!warnings.empty()) return warnings;
  // The first of several WARNING lines is preferred to the last line.
  const std::string named = !first_warning.empty() ? first_warning : !last_line.empty() ? last_line : "exit status 1";
  return {{named, "warnings of the archiver that name no item"}};
}

}  // namespace fs_services
