#include "fs_services/directory_listing.h"

#include "common/path_rules.h"
#include "fs_services/parallel_chunks.h"
#include "platform/dir_listing.h"

namespace fs_services {
namespace {

// Below this many entries a thread costs more than it saves.
constexpr std::size_t entries_per_thread = 2048;

struct BuiltChunk {
  std::vector<FileEntry> entries;
  std::vector<std::string> keys;
};

}  // namespace

Result<std::vector<FileEntry>> read_directory(const std::string& path, bool show_hidden) {
  auto target = platform::query_file_info(path, platform::Links::Follow);
  if (!target) return fail("Path does not exist: " + path);
  if (target->kind != platform::FileKind::Directory) return fail("Path is not a directory: " + path);
  auto folder = platform::Directory::open(path);
  if (!folder) return fail("Cannot read directory: " + folder.error());

  const auto names = folder->read_names();
  std::vector<BuiltChunk> chunks(chunk_count(names.size(), entries_per_thread));
  for_each_chunk(names.size(), entries_per_thread, [&](std::size_t chunk, std::size_t begin, std::size_t end) {
    BuiltChunk& built = chunks[chunk];
    built.entries.reserve(end - begin);
    built.keys.reserve(end - begin);
    LocalTimeFormatter times;
    for (std::size_t i = begin; i < end; ++i) {
      // The kernel's stat calls dominate a listing; each chunk makes its own, in parallel.
      const auto info = folder->info_of(names[i].name);
      if (!info) continue;  // vanished since the listing read it
      const std::string& name = names[i].name;
      const std::string entry_path = path_rules::join(path, name);
      const EntryLook look = look_of_entry(entry_path, name, *info);
      if (look.is_hidden && !show_hidden) continue;
      built.entries.push_back(build_file_entry(entry_path, name, *info, look, times));
      built.keys.push_back(sort_key(built.entries.back()));
    }
  });
  std::vector<FileEntry> entries;
  std::vector<std::string> keys;
  entries.reserve(names.size());
  keys.reserve(names.size());
  for (auto& built : chunks) {
    std::move(built.entries.begin(), built.entries.end(), std::back_inserter(entries));
    std::move(built.keys.begin(), built.keys.end(), std::back_inserter(keys));
  }
  sort_entries(entries, keys);
  return entries;
}

}  // namespace fs_services
