/*
 * Writes archive entries one at a time below a destination folder. write() turns the stored name
 * into checked components, then branches by kind to make a link, create a folder or stream a file.
 * An entry that cannot be placed goes into the report and answers none, while a failed read or
 * write comes back as an error. Folder modes and dates are only collected on the way and applied
 * by the destructor, so folders have their final state only once the writer is gone.
 */
#include "fs_services/entry_writer.h"

#include <algorithm>
#include <vector>

#include "common/utf8.h"

namespace fs_services {
namespace {

using platform::confined_folder::LinkMade;
using platform::confined_folder::Placed;

// Longer link texts than this are no path any system resolves.
constexpr std::uint64_t max_link_text = 4096;

}  // namespace

Result<std::optional<std::string>> read_link_text(const ReadSome& read, std::uint64_t announced) {
  if (announced > max_link_text) return std::optional<std::string>();
  // One byte more than announced, so that longer data shows itself: with 10 announced the buffer
  // holds 11, and an 11th byte refuses the text. It also keeps the size passed to `read` above
  // zero, so an answer of 0 can only mean the end.
  std::string text(static_cast<std::size_t>(announced) + 1, '\0');
  std::size_t total = 0;
  for (;;) {
    auto got = read(text.data() + total, text.size() - total);
    if (!got) return fail(got.error());
    if (*got == 0) break;
    total += *got;
    if (total > announced) return std::optional<std::string>();
  }
  // A text shorter than announced is accepted, cut to the bytes that came.
  text.resize(total);
  return std::optional<std::string>(std::move(text));
}

std::string EntryWriter::damaged_text(const std::string& name) const {
  return "invalid " + format_ + " archive: " + common::repair_utf8(name) +
         " does not hold the size the archive gives for it";
}

EntryWriter::~EntryWriter() {
  // More components means deeper, so a/b/c is settled before a/b. The sort is stable: a folder the
  // archive lists twice ends with the values of its later entry. `folder_` is still used here and
  // must outlive the writer.
  std::stable_sort(folders_.begin(), folders_.end(),
                   [](const FolderToSettle& a, const FolderToSettle& b) { return a.parts.size() > b.parts.size(); });
  for (const auto& folder : folders_) folder_.settle_folder(folder.parts, folder.permissions, folder.modified);
}

Result<std::optional<std::string>> EntryWriter::write(const ArchiveEntry& entry, const ReadSome& read) {
  const auto parts = safe_entry_components(entry.name, entry.backslash);
  if (!parts) {
    report_.leave_out(LeftOutReason::UnsafeName, entry.name);
    return std::optional<std::string>();
  }
  // Three outcomes: an error, false for an entry left out and already reported, true for one
  // written.
  Result<bool> written = true;
  switch (entry.kind) {
    case EntryKind::Link: written = make_link(entry, *parts); break;
    case EntryKind::Folder:
      written = folder_.create_folders(*parts);
      if (written && !*written) report_.leave_out(LeftOutReason::InTheWay, entry.name);
      if (written && *written && (entry.permissions || entry.modified))
        folders_.push_back({*parts, entry.permissions, entry.modified});
      break;
    case EntryKind::File: written = write_file(entry, *parts, read); break;
  }
  if (!written) return fail(written.error());
  return *written ? std::optional<std::string>(parts->back()) : std::nullopt;
}

// Streams a file's data into a pending file, stopping as soon as it yields more than it announced.
Result<bool> EntryWriter::write_file(const ArchiveEntry& entry, const std::vector<std::string>& parts,
                                     const ReadSome& read) {
  auto pending = folder_.create_file(parts, entry.permissions);
  if (!pending) return fail(pending.error());
  if (!pending->has_value()) {
    report_.leave_out(LeftOutReason::InTheWay, entry.name);
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  std::uint64_t total = 0;
  for (;;) {
    auto got = read(buffer.data(), buffer.size());
    if (!got) return fail(got.error());
    if (*got == 0) break;
    total += *got;
    // Checked before the chunk is written: with 100 bytes announced, a first read of 150 fails
    // with none of them in the pending file.
    if (entry.announced && total > *entry.announced) return fail(damaged_text(entry.name));
    auto put = (*pending)->write(buffer.data(), *got);
    if (!put) return fail(put.error());
  }
  // Catches data that ended early. It has to come before the commit, which puts the file in its
  // place.
  if (entry.announced && total != *entry.announced) return fail(damaged_text(entry.name));
  auto committed = (*pending)->commit(entry.modified);
  if (!committed) return fail(committed.error());
  // Only a note: the file was written, so the answer is still true.
  if (*committed == Placed::ReplacedAnother) report_.leave_out(LeftOutReason::Replaced, entry.name);
  return true;
}

Result<bool> EntryWriter::make_link(const ArchiveEntry& entry, const std::vector<std::string>& parts) {
  // A link without any target text is treated like one that leads outside.
  const auto target =
      entry.link_target ? confined_link_target(parts, *entry.link_target, entry.backslash) : std::nullopt;
  if (!target) {
    report_.leave_out(LeftOutReason::LinkOutside, entry.name);
    return false;
  }
  auto made = folder_.create_link(parts, *target, entry.modified);
  if (!made) return fail(made.error());
  if (*made == LinkMade::Made) return true;
  report_.leave_out(*made == LinkMade::InTheWay ? LeftOutReason::InTheWay : LeftOutReason::LinkNotMade, entry.name);
  return false;
}

}  // namespace fs_services
