// The answer of a folder listing as the page reads it: far smaller than a record per entry, as
// the folder is written once, times are numbers and an entry's type is a number into a table.
//
//   [{"folder":"/a/b/","kinds":[["txt","text/plain"],["","application/octet-stream"]]},
//    ["name.txt",flags,size,modified,created,kind], ...]
//
// An entry's path is the folder's text followed by its name; `flags` adds up `row_flags`;
// `modified` and `created` are whole seconds since 1970 (UTC), `created` null when the file
// system keeps none, both null (and the size 0) for an entry not answering; `kind` indexes `kinds`, each an extension
// (lower case, "" for none) and its MIME type. Elements after the first are the entries in the listing's order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/json.h"
#include "fs_services/file_entry.h"
#include "platform/file_info.h"

namespace fs_services {

// The bits of an entry row's flags.
namespace row_flags {
inline constexpr unsigned folder = 1;
inline constexpr unsigned hidden = 2;
inline constexpr unsigned link = 4;
inline constexpr unsigned readonly = 8;
inline constexpr unsigned not_answering = 16;  // a volume is mounted on it that did not answer
}  // namespace row_flags

// The kinds met by one part of a listing, numbered in the order first met: one number for each
// extension as names spell it ("TXT" and "txt" are two), so that most entries cost one lookup.
class ListingKinds {
 public:
  // The number of the kind of the entry `name`.
  std::uint32_t number_of(std::string_view name);
  // The extension label (`extension_label`) of each number.
  const std::vector<std::string>& labels() const { return labels_; }

 private:
  std::unordered_map<std::string, std::uint32_t> numbers_;
  std::vector<std::string> labels_;
};

// Appends the row of the entry `name` up to its kind: `["name",flags,size,modified,created`.
void append_row_start(common::RawJson::Bytes& out, std::string_view name, const platform::FileInfo& own,
                      const EntryLook& look);

// Appends the row of the entry `name` on which a volume is mounted that did not answer, up to its
// kind: `["name",flags,0,null,null`.
void append_unanswered_row_start(common::RawJson::Bytes& out, std::string_view name, const EntryLook& look);

// Appends the row's end: `,kind]`.
void append_row_end(common::RawJson::Bytes& out, std::uint32_t kind);

// Appends the first element of the answer: the folder's text that paths start with, and the
// table of `extensions` with their MIME types.
void append_listing_header(common::RawJson::Bytes& out, std::string_view folder_prefix,
                           const std::vector<std::string>& extensions);

}  // namespace fs_services
