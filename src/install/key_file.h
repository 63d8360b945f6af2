// The desktop's key files (desktop entries, mimeapps.list): "[Group]" headers and "Key=Value"
// lines. Edits change only the lines they touch; comments, order and unknown keys stay.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace install {

// The group of a desktop entry's own keys.
inline constexpr const char* kDesktopEntryGroup = "Desktop Entry";

class KeyFile {
 public:
  explicit KeyFile(std::string_view text = {});

  // The raw value of `key` in `group` (the first one when repeated), or none.
  std::optional<std::string> get(std::string_view group, std::string_view key) const;
  // Replaces the value, or appends the key to its group (appending the group when absent).
  void set(std::string_view group, std::string_view key, std::string_view value);
  // Removes every line of `key` in `group`; false when there was none.
  bool remove(std::string_view group, std::string_view key);
  // The whole file, each line ending in a line feed.
  std::string text() const;

 private:
  // Index of the first line of `key` in `group`, or none.
  std::optional<std::size_t> find(std::string_view group, std::string_view key) const;

  std::vector<std::string> lines_;
};

// A string value as the desktop entry rules write it (\s, \n, \t, \r, \\ escapes).
std::string escape_value(std::string_view text);
std::string unescape_value(std::string_view value);

// The arguments of an Exec value (already unescaped), split by its quoting rules; none when
// its quotes do not close.
std::optional<std::vector<std::string>> split_exec(std::string_view exec);
// One Exec argument quoted by those rules, with "%" doubled so that no field code arises.
std::string quote_exec_argument(std::string_view argument);

}  // namespace install
