/*
 * Splits what is to be packed into sources an archiver can take and special items it must skip,
 * then writes names as list text. The first step walks folders and collects archive names and
 * reasons. The second encodes names as UTF-16LE code unit by code unit, keeping bytes that are not
 * valid UTF-8 recoverable.
 */
#include "fs_services/archiver_sources.h"

#include <filesystem>

#include "common/path_rules.h"
#include "common/utf8.h"
#include "fs_services/special_items.h"
#include "platform/packed_item.h"

namespace fs_services {
namespace {

namespace fs = std::filesystem;
using platform::packed_item::Kind;

// `name` is the archive name of `folder` and grows with each level: a pipe `p` in `sub` below the
// source `docs` is recorded as "docs/sub/p". Folders reached through a link are not entered, so a
// link cycle cannot make the recursion endless.
void sort_out_below(const std::string& folder, const std::string& name, ArchiverSources& sorted) {
  std::error_code error;
  fs::directory_iterator listing(folder, error);
  // A folder that cannot be listed is the archiver's to name.
  for (; !error && listing != fs::directory_iterator(); listing.increment(error)) {
    const std::string path = listing->path().string();
    const std::string below = name + "/" + listing->path().filename().string();
    const auto item = platform::packed_item::inspect(path);
    if (const char* reason = special_item_reason(item.kind)) {
      sorted.report.leave_out(reason, below);
      sorted.excluded.push_back(below);
    } else if (item.kind == Kind::Folder && !item.through_link) {
      sort_out_below(path, below, sorted);
    }
  }
}

void append_utf16le(std::string& out, std::uint32_t code_point) {
  const auto unit = [&](std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>(value >> 8));
  };
  // Code points from U+10000 up need a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives
  // D83D and DE00.
  if (code_point < 0x10000) return unit(code_point);
  code_point -= 0x10000;
  unit(0xd800 + (code_point >> 10));
  unit(0xdc00 + (code_point & 0x3ff));
}

constexpr std::uint32_t byte_escape = 0xef00;

void append_name(std::string& out, const std::string& name, bool unix_names) {
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = common::utf8_sequence_length(name, at);
    const std::uint32_t code_point = length == 0 ? 0 : common::decode_utf8(name, at, length);
    const bool escaped = length == 0 || (unix_names && code_point >= 0xef80 && code_point <= 0xefff);
    if (!escaped) {
      append_utf16le(out, code_point);
      at += length;
      continue;
    }
    // An ill-formed sequence has length 0 and still consumes one byte, so the loop moves on: a
    // lone FF becomes U+EFFF. With `unix_names`, U+EF80 (bytes EE BE 80) becomes EFEE EFBE EF80,
    // since written plainly it would read as an escaped byte 80.
    for (std::size_t end = at + std::max<std::size_t>(length, 1); at < end; ++at)
      append_utf16le(out, byte_escape + static_cast<unsigned char>(name[at]));
  }
}

}  // namespace

ArchiverSources sort_out_special_items(const std::vector<std::string>& sources, bool look_below) {
  ArchiverSources sorted;
  for (const auto& source : sources) {
    const auto item = platform::packed_item::inspect(source);
    const std::string name = common::path_rules::file_name(source);
    if (const char* reason = special_item_reason(item.kind)) {
      // A special source is simply not handed over, so it needs no entry in `excluded`.
      sorted.report.leave_out(reason, name);
      continue;
    }
    sorted.sources.push_back(source);
    if (look_below && item.kind == Kind::Folder) sort_out_below(source, name, sorted);
  }
  return sorted;
}

Result<std::string> sevenzip_list_text(const std::vector<std::string>& names, bool unix_names) {
  std::string text;
  for (const auto& name : names) {
    if (name.find_first_of("\r\n") != std::string::npos)
      return fail("Cannot leave " + common::repair_utf8(name) +
                  " out of the archive: the archiver's lists hold no line breaks in names");
    append_utf16le(text, '"');
    append_name(text, name, unix_names);
    append_utf16le(text, '"');
    append_utf16le(text, '\n');
  }
  return text;
}

}  // namespace fs_services
