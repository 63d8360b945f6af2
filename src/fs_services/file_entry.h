// The one record in which the back end describes a file or folder to the page, and the order
// in which listings show it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs_services/entry_times.h"
#include "platform/file_info.h"

namespace fs_services {

struct FileEntry {
  std::string name;
  std::string path;
  bool is_dir = false;
  bool is_hidden = false;
  std::uint64_t size = 0;
  std::string modified;
  std::string modified_sort;
  std::string created;
  std::string extension;
  std::string mime_type;
  bool is_symlink = false;
  bool readonly = false;
  // A volume is mounted on it that did not answer: its own metadata is unknown.
  bool not_answering = false;
};

// The text after the last "." of `name`; none without a "." or when the only one leads.
std::optional<std::string_view> extension_of(std::string_view name);

// The extension of `name` as entries show it: lower case, what is not Unicode as U+FFFD; "" for none.
std::string extension_label(std::string_view name);

// What an entry is to the page, seen through a link: one followed query, made for links only.
struct EntryLook {
  bool is_hidden = false;
  bool is_folder = false;
};

// The look of the entry at `path` named `name` whose own metadata is `own`. Hidden: the hidden
// mark of what `path` leads to (links followed), else a leading "." in `name`. A folder: a
// folder or a link to one (as a folder link is on Windows); a dangling or looping link is not.
EntryLook look_of_entry(const std::string& path, std::string_view name, const platform::FileInfo& own);

// The look of the entry `name` on which a volume is mounted that did not answer: a folder,
// hidden by a leading "." alone.
EntryLook look_of_unanswered_mount(std::string_view name);

// The record of such an entry at `path`: a folder not answering, of no known size or times.
FileEntry unanswered_mount_entry(const std::string& path, const std::string& name, const EntryLook& look);

// The entry record of `name` at `path` from its own (not followed) metadata and its look.
FileEntry build_file_entry(const std::string& path, const std::string& name, const platform::FileInfo& own);

// The same with the look already known; `times` formats the batch's times.
FileEntry build_file_entry(const std::string& path, const std::string& name, const platform::FileInfo& own,
                           const EntryLook& look, LocalTimeFormatter& times);

// True when `a` goes before `b` in a listing: folders first, then by lower-cased name as UTF-8
// bytes. Entries with equal keys keep the order the folder gave them in.
bool compare_entries(const FileEntry& a, const FileEntry& b);

// The same for two entries known by whether each is a folder and by its `sort_key`.
bool compare_sort_keys(bool a_is_dir, std::string_view a_key, bool b_is_dir, std::string_view b_key);

// The key that `compare_entries` orders names of one kind by.
std::string sort_key(const FileEntry& entry);

// The same key of an entry's name.
std::string sort_key_of_name(std::string_view name);

}  // namespace fs_services
