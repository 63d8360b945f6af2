/*
 * Works on paths by their text alone, without asking the disk. Most operations first settle
 * whether the path has a Windows form, then measure its root, and scan or trim only what follows,
 * so the root survives every cut. Length checks differ: their units and separators follow the
 * system built for, not the path's form. No state is kept between calls.
 */
#include "path_rules.h"

#include "common/utf8.h"

namespace common::path_rules {
namespace {

bool is_separator(char c, bool windows) { return c == '/' || (windows && c == '\\'); }

bool has_drive_letter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Length of the root prefix that `parent` never climbs above ("/", "C:\", "\\server\share\").
std::size_t root_length(std::string_view path, bool windows) {
  if (!windows) return !path.empty() && path[0] == '/' ? 1 : 0;
  // "C:\a" has a root of 3, while "C:a" has only the 2 of its drive, because it depends on that
  // drive's working folder.
  if (has_drive_letter(path)) return path.size() >= 3 && is_separator(path[2], true) ? 3 : 2;
  if (path.size() >= 2 && is_separator(path[0], true) && is_separator(path[1], true)) {
    std::size_t at = 2;
    // Takes in the server and then the share, each with the separator after it: "\\srv\share\x"
    // gives 12. A path that ends early is all root.
    for (int parts = 0; parts < 2 && at < path.size(); ++parts) {
      while (at < path.size() && !is_separator(path[at], true)) ++at;
      if (at < path.size()) ++at;
    }
    return at;
  }
  return !path.empty() && is_separator(path[0], true) ? 1 : 0;
}

// Returns a view into the caller's text. The root bounds the loop, so "/a//" becomes "/a" but "/"
// stays whole.
std::string_view trimmed(std::string_view path, bool windows) {
  const std::size_t root = root_length(path, windows);
  while (path.size() > root && is_separator(path.back(), windows)) path.remove_suffix(1);
  return path;
}

#if defined(_WIN32)
constexpr bool separates_names(char c) { return c == '/' || c == '\\'; }
#else
constexpr bool separates_names(char c) { return c == '/'; }
#endif

}  // namespace

std::size_t system_length(std::string_view text) {
#if defined(_WIN32)
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // UTF-8 continuation bytes have 10 as their top bits and add nothing, so a two-byte "é" counts
    // as 1.
    if ((byte & 0xC0) != 0x80) ++units;  // each character's first byte
    if (byte >= 0xF0) ++units;           // beyond U+FFFF: a surrogate pair
  }
  return units;
#else
  return text.size();
#endif
}

std::string too_long(std::string_view what, std::size_t length, std::size_t limit, std::string_view taker,
                     std::string_view text) {
  return "too long: " + std::string(what) + " of " + std::to_string(length) + " " + std::string(system_limits.unit) +
         ", beyond the " + std::to_string(limit) + " this " + std::string(taker) + " takes: `" + quoted_head(text) +
         "`";
}

// The whole path is measured before its names, so a path that breaks both limits is reported as a
// path. A length equal to its limit fits.
std::optional<std::string> length_refusal(std::string_view path) {
  if (const std::size_t length = system_length(path); length > system_limits.path) {
    return too_long("a path", length, system_limits.path, "system", path);
  }
  std::size_t start = 0;
  // Runs one step past the last byte so that the final name, which no separator closes, is
  // measured too.
  for (std::size_t at = 0; at <= path.size(); ++at) {
    if (at < path.size() && !separates_names(path[at])) continue;
    const std::string_view name = path.substr(start, at - start);
    if (const std::size_t length = system_length(name); length > system_limits.name) {
      return too_long("a name", length, system_limits.name, "system", name);
    }
    start = at + 1;
  }
  return std::nullopt;
}

bool is_windows_form(std::string_view path) {
  // A backslash alone proves nothing: POSIX names may hold one.
  return has_drive_letter(path) || path.starts_with("\\\\");
}

// A root of 2 or less is not enough in Windows' form: it is a bare drive such as "C:", or a
// leading pair of separators with no server.
bool is_absolute(std::string_view path) { return path.starts_with('/') || root_length(path, true) > 2; }

char separator_of(std::string_view path) { return is_windows_form(path) ? '\\' : '/'; }

std::string join(std::string_view dir, std::string_view name) {
  std::string joined(dir);
  // An empty `dir` gets no separator, which would turn a relative name into one under the root.
  if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') joined += separator_of(dir);
  joined += name;
  return joined;
}

// Scans back from the trimmed end: "/a/b/" gives "b", and a root gives an empty string.
std::string file_name(std::string_view path) {
  const bool windows = is_windows_form(path);
  path = trimmed(path, windows);
  const std::size_t root = root_length(path, windows);
  std::size_t at = path.size();
  while (at > root && !is_separator(path[at - 1], windows)) --at;
  return std::string(path.substr(at));
}

std::optional<std::string> parent(std::string_view path) {
  const bool windows = is_windows_form(path);
  path = trimmed(path, windows);
  const std::size_t root = root_length(path, windows);
  if (path.size() <= root) return std::nullopt;
  std::size_t at = path.size();
  while (at > root && !is_separator(path[at - 1], windows)) --at;
  if (at == 0) return std::nullopt;  // a bare name
  std::string_view above = path.substr(0, at);
  // The cut leaves a separator at the end: "/a/b" is cut to "/a/" and trimmed to "/a", while "/a"
  // is cut to "/", which the root keeps.
  above = trimmed(above, windows);
  return std::string(above);
}

std::string without_trailing_separators(std::string_view path) {
  return std::string(trimmed(path, is_windows_form(path)));
}

std::vector<std::string> names_after_root(std::string_view path) {
  const bool windows = is_windows_form(path);
  std::vector<std::string> names;
  std::size_t start = root_length(path, windows);
  for (std::size_t at = start; at <= path.size(); ++at) {
    if (at < path.size() && !is_separator(path[at], windows)) continue;
    // Two separators in a row leave `at` equal to `start`, so "/a//b/" gives just "a" and "b".
    if (at > start) names.emplace_back(path.substr(start, at - start));
    start = at + 1;
  }
  return names;
}

std::string normal_form(std::string_view path) {
  const bool windows = is_windows_form(path);
  const char separator = windows ? '\\' : '/';
  const std::size_t root = root_length(path, windows);
  std::string normal;
  for (char c : path.substr(0, root)) normal += is_separator(c, windows) ? separator : c;
  std::vector<std::string> names;
  for (auto& name : names_after_root(path)) {
    if (name == ".") continue;
    // A kept ".." cannot be cancelled by the next one: "../x/../.." drops "x" and then ends as
    // "../..".
    if (name == ".." && !names.empty() && names.back() != "..") {
      names.pop_back();
    } else if (name != ".." || root == 0) {
      names.push_back(std::move(name));  // a root has nothing above it; a relative path keeps what climbs out
    }
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Separators go only between names, since the root already ends in one or is a bare drive.
    if (i > 0) normal += separator;
    normal += names[i];
  }
  // "a/.." cancels out to nothing, and "." still names that folder where an empty text would not.
  if (normal.empty() && !path.empty()) normal = ".";
  return normal;
}

bool lies_in(std::string_view path, std::string_view folder) {
  if (!path.starts_with(folder)) return false;
  if (path.size() == folder.size()) return true;
  const char separator = separator_of(path);
  // The match must end at a whole name: "/ab" starts with "/a" but does not lie in it. A root
  // folder brings its own separator.
  return folder.ends_with(separator) || path[folder.size()] == separator;
}

std::string root_of(std::string_view path) {
  if (!is_absolute(path)) return {};
  return std::string(path.substr(0, root_length(path, is_windows_form(path))));
}

}  // namespace common::path_rules
