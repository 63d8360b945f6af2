/*
 * Builds the records that describe files and folders, and orders them. The name and the look fill
 * one part of a record; build_file_entry adds size, times and flags from the entry's own metadata,
 * which a mount that did not answer lacks. Ordering compares lower-cased names within folders and
 * within files.
 */
#include "fs_services/file_entry.h"

#include <algorithm>

#include "common/path_rules.h"
#include "common/utf8.h"
#include "fs_services/entry_mime_type.h"
#include "fs_services/text_case.h"

namespace fs_services {

std::optional<std::string_view> extension_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // "a.tar.gz" gives "gz" and ".profile" none, while "name." gives an empty extension rather than
  // none.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

std::string extension_label(std::string_view name) {
  // A label, not a name to act on: what is not Unicode in it reads U+FFFD.
  const auto extension = extension_of(name);
  return extension ? common::repair_utf8(lower_case(*extension)) : std::string();
}

namespace {

// The hidden mark of a name alone, where no metadata tells.
bool has_hidden_name(std::string_view name) { return !name.empty() && name[0] == '.' && common::is_valid_utf8(name); }

// The fields of an entry's record that its name and look give.
FileEntry named_entry(const std::string& path, const std::string& name, const EntryLook& look) {
  // The MIME type is looked up by the finished extension label, so `extension` must be set before
  // it.
  FileEntry entry;
  entry.name = name;
  entry.path = path;
  entry.is_dir = look.is_folder;
  entry.is_hidden = look.is_hidden;
  entry.extension = extension_label(name);
  entry.mime_type = std::string(mime_type_of_extension(entry.extension));
  return entry;
}

}  // namespace

EntryLook look_of_entry(const std::string& path, std::string_view name, const platform::FileInfo& own) {
  // Only a link leads elsewhere; for anything else its own metadata is what a followed query gives.
  if (own.kind != platform::FileKind::Symlink) return {own.hidden, own.kind == platform::FileKind::Directory};
  if (auto followed = platform::query_file_info(path, platform::Links::Follow)) {
    return {followed->hidden, followed->kind == platform::FileKind::Directory};
  }
  return {has_hidden_name(name), false};
}

EntryLook look_of_unanswered_mount(std::string_view name) { return {has_hidden_name(name), true}; }

FileEntry unanswered_mount_entry(const std::string& path, const std::string& name, const EntryLook& look) {
  FileEntry entry = named_entry(path, name, look);
  entry.not_answering = true;
  return entry;
}

FileEntry build_file_entry(const std::string& path, const std::string& name, const platform::FileInfo& own) {
  // A formatter for this one entry, so no offset is reused; for a batch, pass a shared one to the
  // other overload.
  LocalTimeFormatter times;
  return build_file_entry(path, name, own, look_of_entry(path, name, own), times);
}

FileEntry build_file_entry(const std::string& path, const std::string& name, const platform::FileInfo& own,
                           const EntryLook& look, LocalTimeFormatter& times) {
  // For a link, the folder and hidden marks describe its target, but size, times and read-only
  // describe the link itself. A link to a folder therefore has both `is_dir` and `is_symlink` set.
  FileEntry entry = named_entry(path, name, look);
  entry.size = own.size;
  entry.modified = times.display(own.modified);
  entry.modified_sort = times.sort(own.modified);
  if (own.created) entry.created = times.display(*own.created);
  entry.is_symlink = own.kind == platform::FileKind::Symlink;
  entry.readonly = own.readonly;
  return entry;
}

// Lower-cases both names on each call; sorting with stored keys through compare_sort_keys gives
// the same order without that cost.
bool compare_entries(const FileEntry& a, const FileEntry& b) {
  return compare_sort_keys(a.is_dir, sort_key(a), b.is_dir, sort_key(b));
}

bool compare_sort_keys(bool a_is_dir, std::string_view a_key, bool b_is_dir, std::string_view b_key) {
  if (a_is_dir != b_is_dir) return a_is_dir;
  // Plain byte order, so "file10" goes before "file2". "README" and "readme" have equal keys and
  // neither goes first, so only a stable sort keeps their order.
  return a_key < b_key;
}

std::string sort_key(const FileEntry& entry) { return sort_key_of_name(entry.name); }

std::string sort_key_of_name(std::string_view name) { return lower_case(name); }

}  // namespace fs_services
