#include "fs_services/directory_listing.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "common/path_rules.h"
#include "fs_services/listing_answer.h"
#include "fs_services/mount_point_queries.h"
#include "fs_services/parallel_chunks.h"
#include "platform/dir_listing.h"

namespace fs_services {
namespace {

// Below this many entries a thread costs more than it saves.
constexpr std::size_t entries_per_thread = 2048;

// An entry's place in the listing's order. The listing sorts these small items, not the
// entries, which are large and scattered over the heap.
struct SortItem {
  std::string_view key;  // in its chunk's keys
  std::uint32_t chunk;
  std::uint32_t index;  // of the entry in its chunk
  bool is_dir;
};

bool goes_before(const SortItem& a, const SortItem& b) { return compare_sort_keys(a.is_dir, a.key, b.is_dir, b.key); }

// One thread's share of a listing: what `Made` keeps of each entry shown, and their sort keys.
template <typename Made>
struct Chunk {
  Made made;
  std::string keys;
};

template <typename Made>
struct Listing {
  std::vector<Chunk<Made>> chunks;
  std::vector<SortItem> order;
};

// The records themselves.
struct Records {
  std::vector<FileEntry> entries;
  LocalTimeFormatter times;
  void reserve(std::size_t count, std::size_t) { entries.reserve(count); }
  void add(const std::string& path, const std::string& name, const platform::FileInfo& own, const EntryLook& look) {
    entries.push_back(build_file_entry(path, name, own, look, times));
  }
  void add_unanswered(const std::string& path, const std::string& name, const EntryLook& look) {
    entries.push_back(unanswered_mount_entry(path, name, look));
  }
};

// The entries' rows of the answer one after another up to their kinds, where each ends, and the
// number of each one's kind among this part's.
struct Rows {
  common::RawJson::Bytes text;
  std::vector<std::size_t> ends;
  std::vector<std::uint32_t> kind_of;
  ListingKinds kinds;
  void reserve(std::size_t count, std::size_t text_bytes) {
    ends.reserve(count);
    kind_of.reserve(count);
    text.reserve(text_bytes);
  }
  void add(const std::string&, const std::string& name, const platform::FileInfo& own, const EntryLook& look) {
    append_row_start(text, name, own, look);
    ended(name);
  }
  void add_unanswered(const std::string&, const std::string& name, const EntryLook& look) {
    append_unanswered_row_start(text, name, look);
    ended(name);
  }
  void ended(std::string_view name) {
    ends.push_back(text.size());
    kind_of.push_back(kinds.number_of(name));
  }
  std::string_view of(std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : ends[index - 1];
    return {reinterpret_cast<const char*>(text.data()) + begin, ends[index] - begin};
  }
};

// Merges the sorted `runs` into one, two at a time on threads of their own. Equal keys keep the
// order of the runs, which is the listing's.
std::vector<SortItem> merged(std::vector<std::vector<SortItem>> runs) {
  while (runs.size() > 1) {
    std::vector<std::vector<SortItem>> next((runs.size() + 1) / 2);
    {
      std::vector<std::jthread> merges;
      for (std::size_t i = 0; i + 1 < runs.size(); i += 2) {
        merges.emplace_back([&runs, &next, i] {
          auto& into = next[i / 2];
          into.resize(runs[i].size() + runs[i + 1].size());
          std::merge(runs[i].begin(), runs[i].end(), runs[i + 1].begin(), runs[i + 1].end(), into.begin(), goes_before);
        });
      }
      if (runs.size() % 2 != 0) next.back() = std::move(runs.back());
    }
    runs = std::move(next);
  }
  return runs.empty() ? std::vector<SortItem>() : std::move(runs.front());
}

// The entries of `path` that the listing shows, kept by `Made` on the threads that stat them,
// and their order.
template <typename Made>
Result<Listing<Made>> list(const std::string& path, bool show_hidden) {
  auto target = platform::query_file_info(path, platform::Links::Follow);
  if (!target) return fail("Path does not exist: " + path);
  if (target->kind != platform::FileKind::Directory) return fail("Path is not a directory: " + path);
  auto folder = platform::Directory::open(path);
  if (!folder) return fail(folder.error().within("Cannot read directory: "));

  const auto names = folder->read_names();
  // Asked before the rest, so that the volumes on the entries answer while the others are listed.
  const MountPointQueries mounted(path, folder->mounted_entries(platform::MountPoints::read()));
  Listing<Made> listing;
  listing.chunks.resize(chunk_count(names.size(), entries_per_thread));
  std::vector<std::vector<SortItem>> runs(listing.chunks.size());
  for_each_chunk(names.size(), entries_per_thread, [&](std::size_t chunk, std::size_t begin, std::size_t end) {
    Chunk<Made>& built = listing.chunks[chunk];
    // The fields besides the name take under 64 bytes.
    std::size_t text_bytes = 0;
    for (std::size_t i = begin; i < end; ++i) text_bytes += 64 + 2 * names[i].name.size();
    built.made.reserve(end - begin, text_bytes);
    std::vector<std::pair<std::size_t, bool>> key_starts;  // and whether each is a folder's
    key_starts.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
      const std::string& name = names[i].name;
      // The kernel's stat calls dominate a listing; each chunk makes its own, in parallel. A mount
      // point whose volume does not answer is listed as one: its entry is there all the same.
      std::optional<platform::FileInfo> info;
      if (mounted.holds(name)) {
        info = mounted.wait_for(name);
      } else if (auto own = folder->info_of(name)) {
        info = std::move(*own);
      } else {
        continue;  // vanished since the listing read it
      }
      const std::string entry_path = common::path_rules::join(path, name);
      const EntryLook look = info ? look_of_entry(entry_path, name, *info) : look_of_unanswered_mount(name);
      if (look.is_hidden && !show_hidden) continue;
      key_starts.emplace_back(built.keys.size(), look.is_folder);
      built.keys += sort_key_of_name(name);
      if (info) {
        built.made.add(entry_path, name, *info, look);
      } else {
        built.made.add_unanswered(entry_path, name, look);
      }
    }
    auto& items = runs[chunk];
    items.reserve(key_starts.size());
    const std::string_view keys = built.keys;
    for (std::size_t at = 0; at < key_starts.size(); ++at) {
      const std::size_t key_end = at + 1 < key_starts.size() ? key_starts[at + 1].first : keys.size();
      items.push_back({keys.substr(key_starts[at].first, key_end - key_starts[at].first),
                       static_cast<std::uint32_t>(chunk), static_cast<std::uint32_t>(at), key_starts[at].second});
    }
    std::stable_sort(items.begin(), items.end(), goes_before);
  });
  listing.order = merged(std::move(runs));
  return listing;
}

}  // namespace

Result<std::vector<FileEntry>> read_directory(const std::string& path, bool show_hidden) {
  auto listing = list<Records>(path, show_hidden);
  if (!listing) return fail(listing.error());
  std::vector<FileEntry> entries;
  entries.reserve(listing->order.size());
  for (const SortItem& item : listing->order) {
    entries.push_back(std::move(listing->chunks[item.chunk].made.entries[item.index]));
  }
  return entries;
}

Result<common::RawJson> read_directory_json(const std::string& path, bool show_hidden) {
  auto listing = list<Rows>(path, show_hidden);
  if (!listing) return fail(listing.error());
  const auto& order = listing->order;
  const auto& chunks = listing->chunks;
  // One table of kinds for the answer; each part's numbers are renumbered into it.
  std::vector<std::string> labels;
  std::vector<std::vector<std::uint32_t>> renumbered(chunks.size());
  {
    std::unordered_map<std::string, std::uint32_t> numbers;
    for (std::size_t chunk = 0; chunk < chunks.size(); ++chunk) {
      for (const std::string& label : chunks[chunk].made.kinds.labels()) {
        const auto [at, added] = numbers.try_emplace(label, static_cast<std::uint32_t>(labels.size()));
        if (added) labels.push_back(label);
        renumbered[chunk].push_back(at->second);
      }
    }
  }
  const auto row_of = [&](const SortItem& item) { return chunks[item.chunk].made.of(item.index); };
  const auto kind_of = [&](const SortItem& item) {
    return renumbered[item.chunk][chunks[item.chunk].made.kind_of[item.index]];
  };
  common::RawJson::Bytes header;
  header.push_back('[');
  append_listing_header(header, common::path_rules::join(path, ""), labels);
  // Each piece of the order is copied into the answer by a thread of its own, from where the
  // pieces before it end.
  std::vector<std::size_t> piece_bytes(chunk_count(order.size(), entries_per_thread));
  for_each_chunk(order.size(), entries_per_thread, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    common::RawJson::Bytes end_text;
    for (std::size_t at = begin; at < end; ++at) {
      end_text.clear();
      append_row_end(end_text, kind_of(order[at]));
      piece_bytes[piece] += 1 + row_of(order[at]).size() + end_text.size();  // with the comma before it
    }
  });
  std::size_t size = header.size() + 1;  // and the closing bracket
  for (const std::size_t bytes : piece_bytes) size += bytes;
  common::RawJson json;
  json.bytes.resize(size);
  std::uint8_t* const out = json.bytes.data();
  std::memcpy(out, header.data(), header.size());
  out[size - 1] = ']';
  for_each_chunk(order.size(), entries_per_thread, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    std::size_t at_byte = header.size();
    for (std::size_t before = 0; before < piece; ++before) at_byte += piece_bytes[before];
    common::RawJson::Bytes end_text;
    for (std::size_t at = begin; at < end; ++at) {
      out[at_byte++] = ',';
      const std::string_view row = row_of(order[at]);
      std::memcpy(out + at_byte, row.data(), row.size());
      at_byte += row.size();
      end_text.clear();
      append_row_end(end_text, kind_of(order[at]));
      std::memcpy(out + at_byte, end_text.data(), end_text.size());
      at_byte += end_text.size();
    }
  });
  return json;
}

}  // namespace fs_services
