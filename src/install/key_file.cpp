/*
 * Edits key files by keeping them as a list of lines, each with its own line end, so that text()
 * gives back every untouched line byte for byte. Reading and changing a key both go through
 * find(), which tracks the current group from the header lines. Values are stored raw: callers
 * apply escape_value before set() and unescape_value after get(). An Exec value has a second layer
 * inside that one, so it is quoted before escaping and split after unescaping.
 */
#include "install/key_file.h"

namespace install {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The group a header line opens, or none for any other line.
std::optional<std::string_view> header_of(std::string_view line) {
  line = trimmed(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return line.substr(1, line.size() - 2);
}

// The key of a "Key=Value" line (spaces around "=" allowed), or none.
std::optional<std::string_view> key_of(std::string_view line) {
  const std::string_view content = trimmed(line);
  if (content.empty() || content.front() == '#') return std::nullopt;
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return trimmed(content.substr(0, equals));
}

// Expects a line that key_of accepted, so "=" is present. Trailing blanks remain part of the
// value.
std::string_view value_of(std::string_view line) {
  std::string_view value = line.substr(line.find('=') + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  return value;
}

// The value goes in as given; a raw line break in it would split the line when the file is next
// read.
std::string line_of(std::string_view key, std::string_view value) {
  std::string line(key);
  line += '=';
  line += value;
  return line;
}

}  // namespace

KeyFile::KeyFile(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view content = text.substr(0, end);
    if (end == std::string_view::npos) {
      lines_.push_back({std::string(content), ""});
      break;
    }
    const bool crlf = content.ends_with('\r');
    if (crlf) content.remove_suffix(1);
    // "a\r\nb" becomes "a" ending in "\r\n" and "b" with an empty end; the empty end marks a file
    // without a final break.
    lines_.push_back({std::string(content), crlf ? "\r\n" : "\n"});
    text.remove_prefix(end + 1);
  }
}

// The first line sets the style for added lines; an empty file, or a single line without a break,
// gets "\n".
std::string KeyFile::line_break() const { return !lines_.empty() && lines_.front().end == "\r\n" ? "\r\n" : "\n"; }

void KeyFile::insert(std::size_t at, std::string content) {
  Line line{std::move(content), line_break()};
  // A file without a final break keeps none: the new last line takes over the old one's end.
  if (at == lines_.size() && !lines_.empty() && lines_.back().end.empty()) std::swap(line.end, lines_.back().end);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void KeyFile::erase(std::size_t at) {
  // The counterpart of insert(): taking "b" out of "a\nb" leaves "a", still without a final break.
  if (at + 1 == lines_.size() && at > 0 && lines_[at].end.empty()) lines_[at - 1].end.clear();
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
}

// Returns the first match. A group that appears twice is searched in both places, and keys above
// the first header belong to no group.
std::optional<std::size_t> KeyFile::find(std::string_view group, std::string_view key) const {
  bool inside = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (auto header = header_of(lines_[i].content)) {
      inside = *header == group;
    } else if (inside && key_of(lines_[i].content) == key) {
      return i;
    }
  }
  return std::nullopt;
}

bool KeyFile::has_group(std::string_view group) const {
  for (const auto& line : lines_) {
    if (header_of(line.content) == group) return true;
  }
  return false;
}

std::optional<std::string> KeyFile::get(std::string_view group, std::string_view key) const {
  auto at = find(group, key);
  if (!at) return std::nullopt;
  return std::string(value_of(lines_[*at].content));
}

// Replaces only the first occurrence, the one get() reads; later duplicates stay.
void KeyFile::set(std::string_view group, std::string_view key, std::string_view value) {
  if (auto at = find(group, key)) {
    lines_[*at].content = line_of(key, value);
    return;
  }
  // After the group's last key line, so that blank lines before the next group stay there.
  std::optional<std::size_t> after;
  bool inside = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (auto header = header_of(lines_[i].content)) {
      inside = *header == group;
      // The header itself counts, so a group without keys gets its first one directly below.
      if (inside) after = i;
    } else if (inside && !trimmed(lines_[i].content).empty()) {
      after = i;
    }
  }
  if (after) {
    insert(*after + 1, line_of(key, value));
    return;
  }
  // The size is taken anew for each call, so the key lands below its new header.
  insert(lines_.size(), "[" + std::string(group) + "]");
  insert(lines_.size(), line_of(key, value));
}

// Removes duplicates too; otherwise get() would find the next one and the key would seem to be
// still set.
bool KeyFile::remove(std::string_view group, std::string_view key) {
  bool removed = false;
  while (auto at = find(group, key)) {
    erase(*at);
    removed = true;
  }
  return removed;
}

// Empty means that another header or the end of the file follows directly. A blank line or a
// comment below the header keeps the group.
bool KeyFile::remove_empty_group(std::string_view group) {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (header_of(lines_[i].content) != group) continue;
    if (i + 1 < lines_.size() && !header_of(lines_[i + 1].content)) return false;
    erase(i);
    return true;
  }
  return false;
}

std::string KeyFile::text() const {
  std::string text;
  for (const auto& line : lines_) {
    text += line.content;
    text += line.end;
  }
  return text;
}

std::string escape_value(std::string_view text) {
  std::string value;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      // Only a leading space would be lost to the reader's trimming.
      case ' ': value += i == 0 ? "\\s" : " "; break;
      default: value += text[i];
    }
  }
  return value;
}

// Unknown escapes keep their backslash, so "\;" stays "\;", and so does a lone backslash at the
// end.
std::string unescape_value(std::string_view value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's': text += ' '; break;
      case 'n': text += '\n'; break;
      case 't': text += '\t'; break;
      case 'r': text += '\r'; break;
      case '\\': text += '\\'; break;
      default: text += '\\'; text += value[i];
    }
  }
  return text;
}

// Splits at blanks outside double quotes; a quote left open gives none. Field codes such as "%f"
// come back as plain arguments.
std::optional<std::vector<std::string>> split_exec(std::string_view exec) {
  std::vector<std::string> arguments;
  std::string current;
  bool in_argument = false, quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    // Tested before the quote state, since "%%" stands for "%" inside quotes as well as outside.
    if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
      current += exec[++i];
      in_argument = true;
    } else if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size()) {
        current += exec[++i];
      } else {
        current += c;
      }
    } else if (c == ' ' || c == '\t') {
      if (in_argument) arguments.push_back(std::move(current));
      current.clear();
      in_argument = false;
    } else {
      // Set on an opening quote too, so that "" yields an empty argument where mere blanks yield
      // nothing.
      in_argument = true;
      if (c == '"') quoted = true;
      else current += c;
    }
  }
  if (quoted) return std::nullopt;
  if (in_argument) arguments.push_back(std::move(current));
  return arguments;
}

// The reverse of split_exec for one argument: /opt/my app/50% becomes "/opt/my app/50%%".
std::string quote_exec_argument(std::string_view argument) {
  // Quotes only where the rules ask for them: simpler readers (xdg-open's generic mode) take the
  // program's word as it stands, quotes and all.
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  // An empty argument needs quotes, or it would vanish from the command line.
  const bool needs_quotes = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  std::string quoted = needs_quotes ? "\"" : "";
  for (char c : argument) {
    if (needs_quotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
    quoted += c;
    // Doubled with or without quotes, or a reader would take "%" and the next character for a
    // field code.
    if (c == '%') quoted += '%';
  }
  if (needs_quotes) quoted += '"';
  return quoted;
}

}  // namespace install
