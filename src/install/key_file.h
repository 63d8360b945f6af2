// The desktop's key files (desktop entries, mimeapps.list): "[Group]" headers and "Key=Value"
// lines. Edits change only the lines they touch; comments, order, unknown keys and the line
// breaks stay byte for byte (CRLF or LF, a final one or none), so that undoing an edit gives
// back the bytes that were there.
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
  // True when the file has a "[group]" header.
  bool has_group(std::string_view group) const;
  // Replaces the value, keeping the line's break, or adds the key after its group's last one
  // (appending the group at the end when absent), with the file's kind of line break.
  void set(std::string_view group, std::string_view key, std::string_view value);
  // Removes every line of `key` in `group`; false when there was none.
  bool remove(std::string_view group, std::string_view key);
  // Removes the header of `group` when no line follows it before the next group or the end;
  // false when it is not there or not empty.
  bool remove_empty_group(std::string_view group);
  // The whole file.
  std::string text() const;

 private:
  struct Line {
    std::string content;  // without its break
    std::string end;      // "\n", "\r\n", or nothing on a last line without one
  };

  // Index of the first line of `key` in `group`, or none.
  std::optional<std::size_t> find(std::string_view group, std::string_view key) const;
  // The break new lines get: the first line's kind, a line feed in a file without one.
  std::string line_break() const;
  void insert(std::size_t at, std::string content);
  void erase(std::size_t at);

  std::vector<Line> lines_;
};

// A string value as the desktop entry rules write it (\s, \n, \t, \r, \\ escapes).
std::string escape_value(std::string_view text);
std::string unescape_value(std::string_view value);

// The arguments of an Exec value (already unescaped), split by its quoting rules; none when
// its quotes do not close.
std::optional<std::vector<std::string>> split_exec(std::string_view exec);
// One Exec argument, quoted by those rules only where it holds a reserved character, with "%"
// doubled so that no field code arises.
std::string quote_exec_argument(std::string_view argument);

}  // namespace install
