/*
 * Writes a folder listing as compact JSON, appending text straight to the caller's byte buffer. A
 * row is built in two steps: one of the two row starts leaves the array open after the creation
 * time, and append_row_end adds the kind and closes it. ListingKinds hands out those kind numbers,
 * which index the table in the header.
 */
#include "fs_services/listing_answer.h"

#include <charconv>

#include "fs_services/entry_mime_type.h"

namespace fs_services {
namespace {

using Bytes = common::RawJson::Bytes;

void append(Bytes& out, std::string_view text) {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
  out.insert(out.end(), begin, begin + text.size());
}

template <typename Number>
void append_number(Bytes& out, Number value) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion cannot
  // run out of room. No terminator is written, hence the length taken from the end pointer.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  append(out, std::string_view(digits, end - digits));
}

std::int64_t seconds_of(const platform::FileTime& instant) { return instant.seconds.time_since_epoch().count(); }

unsigned flags_of(const EntryLook& look) {
  return (look.is_folder ? row_flags::folder : 0) | (look.is_hidden ? row_flags::hidden : 0);
}

// `["name",flags,`
void append_name_and_flags(Bytes& out, std::string_view name, unsigned flags) {
  out.push_back('[');
  common::append_json_string(out, name);
  out.push_back(',');
  append_number(out, flags);
  out.push_back(',');
}

}  // namespace

std::uint32_t ListingKinds::number_of(std::string_view name) {
  // The next free number is the label count, so number and label index stay equal: "a.txt",
  // "b.TXT", "c.txt" give 0, 1, 0.
  const auto [at, added] =
      numbers_.try_emplace(std::string(extension_of(name).value_or("")), static_cast<std::uint32_t>(labels_.size()));
  if (added) labels_.push_back(extension_label(name));
  return at->second;
}

void append_row_start(Bytes& out, std::string_view name, const platform::FileInfo& own, const EntryLook& look) {
  unsigned flags = flags_of(look);
  if (own.kind == platform::FileKind::Symlink) flags |= row_flags::link;
  // The bits add up: a hidden, read-only file gives 2 + 8 = 10.
  if (own.readonly) flags |= row_flags::readonly;
  append_name_and_flags(out, name, flags);
  append_number(out, own.size);
  out.push_back(',');
  append_number(out, seconds_of(own.modified));
  out.push_back(',');
  if (own.created) {
    append_number(out, seconds_of(*own.created));
  } else {
    append(out, "null");
  }
}

void append_unanswered_row_start(Bytes& out, std::string_view name, const EntryLook& look) {
  // Link and read-only bits need metadata that never came; a hidden folder here gives 1 + 2 + 16 =
  // 19.
  append_name_and_flags(out, name, flags_of(look) | row_flags::not_answering);
  append(out, "0,null,null");
}

void append_row_end(Bytes& out, std::uint32_t kind) {
  out.push_back(',');
  append_number(out, kind);
  out.push_back(']');
}

void append_listing_header(Bytes& out, std::string_view folder_prefix, const std::vector<std::string>& extensions) {
  append(out, "{\"folder\":");
  common::append_json_string(out, folder_prefix);
  append(out, ",\"kinds\":[");
  // A row's kind is a position in this table, so the order must be kept.
  for (std::size_t at = 0; at < extensions.size(); ++at) {
    if (at != 0) out.push_back(',');
    out.push_back('[');
    common::append_json_string(out, extensions[at]);
    out.push_back(',');
    common::append_json_string(out, mime_type_of_extension(extensions[at]));
    out.push_back(']');
  }
  append(out, "]}");
}

}  // namespace fs_services
