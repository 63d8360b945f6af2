#include "fs_services/entry_list_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "common/utf8.h"
#include "fs_services/parallel_chunks.h"

namespace fs_services {
namespace {

using Bytes = RawJson::Bytes;

// Below this many entries a thread costs more than it saves.
constexpr std::size_t entries_per_thread = 4096;

void append(Bytes& out, std::string_view text) {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
  out.insert(out.end(), begin, begin + text.size());
}

constexpr char hex_digits[] = "0123456789abcdef";

bool is_non_ascii(char byte) { return static_cast<unsigned char>(byte) >= 0x80; }

// True for the bytes the Json writer escapes: quote, backslash and the control characters.
constexpr auto escaped_bytes = [] {
  std::array<bool, 256> escaped{};
  for (int byte = 0; byte < 0x20; ++byte) escaped[byte] = true;
  escaped['"'] = escaped['\\'] = true;
  return escaped;
}();

// The escape the Json writer uses for one of the `escaped_bytes`, spelled into `spelled` when
// it has no short form.
std::string_view escape_of(unsigned char byte, char (&spelled)[6]) {
  switch (byte) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: break;
  }
  spelled[0] = '\\';
  spelled[1] = 'u';
  spelled[2] = '0';
  spelled[3] = '0';
  spelled[4] = hex_digits[byte >> 4];
  spelled[5] = hex_digits[byte & 0xF];
  return {spelled, 6};
}

// `text` as a JSON string: the escapes above, other bytes as they are (after any ill-formed
// UTF-8 was replaced the way the Json writer replaces it).
void append_string(Bytes& out, std::string_view text) {
  // Names are mostly ASCII: only from the first byte above it can the UTF-8 be ill-formed.
  const std::size_t first_non_ascii = std::find_if(text.begin(), text.end(), is_non_ascii) - text.begin();
  std::string repaired;
  if (first_non_ascii < text.size() && !is_valid_utf8(text.substr(first_non_ascii))) {
    repaired = repair_utf8(text);
    text = repaired;
  }
  out.push_back('"');
  std::size_t unwritten = 0;  // where the bytes not yet copied begin
  char spelled[6];
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (!escaped_bytes[byte]) continue;
    append(out, text.substr(unwritten, at - unwritten));
    append(out, escape_of(byte, spelled));
    unwritten = at + 1;
  }
  append(out, text.substr(unwritten));
  out.push_back('"');
}

void append_field(Bytes& out, std::string_view key, std::string_view value) {
  append(out, key);
  append_string(out, value);
}

void append_field(Bytes& out, std::string_view key, bool value) {
  append(out, key);
  append(out, value ? "true" : "false");
}

void append_field(Bytes& out, std::string_view key, std::uint64_t value) {
  append(out, key);
  char digits[20];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  append(out, std::string_view(digits, end - digits));
}

// Bytes of one entry's text: its keys, punctuation, longest number and flags, and its texts
// (more only where a text needs escapes), so that the text is reserved once and no larger.
std::size_t text_size_of(const FileEntry& e) {
  constexpr std::size_t keys_and_values = 195;
  return keys_and_values + e.name.size() + e.path.size() + e.modified.size() + e.modified_sort.size() +
         e.created.size() + e.extension.size() + e.mime_type.size();
}

// Appends the entries [begin, end) of `entries`, each but the list's first after a comma.
void append_entries(Bytes& out, const std::vector<FileEntry>& entries, std::size_t begin, std::size_t end) {
  std::size_t estimate = 0;
  for (std::size_t at = begin; at < end; ++at) estimate += text_size_of(entries[at]);
  out.reserve(estimate);
  for (std::size_t at = begin; at < end; ++at) {
    if (at != 0) out.push_back(',');
    append_entry_json(out, entries[at]);
  }
}

}  // namespace

void append_entry_json(Bytes& out, const FileEntry& entry) {
  append_field(out, "{\"name\":", entry.name);
  append_field(out, ",\"path\":", entry.path);
  append_field(out, ",\"is_dir\":", entry.is_dir);
  append_field(out, ",\"is_hidden\":", entry.is_hidden);
  append_field(out, ",\"size\":", entry.size);
  append_field(out, ",\"modified\":", entry.modified);
  append_field(out, ",\"modified_sort\":", entry.modified_sort);
  append_field(out, ",\"created\":", entry.created);
  append_field(out, ",\"extension\":", entry.extension);
  append_field(out, ",\"mime_type\":", entry.mime_type);
  append_field(out, ",\"is_symlink\":", entry.is_symlink);
  append_field(out, ",\"readonly\":", entry.readonly);
  out.push_back('}');
}

RawJson entry_list_json(const std::vector<FileEntry>& entries) {
  // A large list is written in parallel chunks, then joined.
  std::vector<Bytes> chunks(chunk_count(entries.size(), entries_per_thread));
  for_each_chunk(entries.size(), entries_per_thread, [&](std::size_t chunk, std::size_t begin, std::size_t end) {
    append_entries(chunks[chunk], entries, begin, end);
  });
  std::size_t size = 2;
  for (const Bytes& chunk : chunks) size += chunk.size();
  RawJson json;
  Bytes& out = json.bytes;
  out.reserve(size);
  out.push_back('[');
  for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
  out.push_back(']');
  return json;
}

}  // namespace fs_services
