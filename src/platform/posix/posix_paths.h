// Splitting this machine's own paths: only "/" separates, whatever else a name holds (a
// backslash is an ordinary character in a POSIX name).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

// The last component, trailing slashes ignored; empty for "/".
inline std::string last_component(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return {};
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The folder holding `path`, or none for "/" and a bare name.
inline std::optional<std::string> parent_folder(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (path == "/" || slash == std::string_view::npos) return std::nullopt;
  std::string_view above = path.substr(0, slash);
  while (above.size() > 1 && above.back() == '/') above.remove_suffix(1);
  return std::string(above.empty() ? "/" : above);
}

// `dir` and `name` with one "/" between them.
inline std::string join_path(std::string_view dir, std::string_view name) {
  std::string joined(dir);
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

}  // namespace platform::posix
