#include "fs_services/entry_list_json.h"

#include <charconv>
#include <string_view>

#include "fs_services/parallel_chunks.h"

namespace fs_services {
namespace {

using Bytes = common::RawJson::Bytes;

// Below this many entries a thread costs more than it saves.
constexpr std::size_t entries_per_thread = 4096;

void append(Bytes& out, std::string_view text) {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
  out.insert(out.end(), begin, begin + text.size());
}

void append_field(Bytes& out, std::string_view key, std::string_view value) {
  append(out, key);
  common::append_json_string(out, value);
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
  constexpr std::size_t keys_and_values = 217;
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
  append_field(out, ",\"not_answering\":", entry.not_answering);
  out.push_back('}');
}

common::RawJson entry_list_json(const std::vector<FileEntry>& entries, std::string_view head) {
  // A large list is written in parallel chunks, then joined.
  std::vector<Bytes> chunks(chunk_count(entries.size(), entries_per_thread));
  for_each_chunk(entries.size(), entries_per_thread, [&](std::size_t chunk, std::size_t begin, std::size_t end) {
    append_entries(chunks[chunk], entries, begin, end);
  });
  const bool comma_after_head = !head.empty() && !entries.empty();
  std::size_t size = 2 + head.size() + (comma_after_head ? 1 : 0);
  for (const Bytes& chunk : chunks) size += chunk.size();
  common::RawJson json;
  Bytes& out = json.bytes;
  out.reserve(size);
  out.push_back('[');
  append(out, head);
  if (comma_after_head) out.push_back(',');
  for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
  out.push_back(']');
  return json;
}

}  // namespace fs_services
