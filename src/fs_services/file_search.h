// Finding entries below a folder by name, type, size and date, and adding up a folder's size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "fs_services/file_entry.h"

namespace fs_services {

struct SearchFilters {
  std::optional<std::uint64_t> min_size = std::nullopt;
  std::optional<std::uint64_t> max_size = std::nullopt;
  std::optional<std::string> date_from = std::nullopt;  // "%Y-%m-%d"; an invalid date sets no bound
  std::optional<std::string> date_to = std::nullopt;
  std::optional<std::vector<std::string>> file_types = std::nullopt;  // extensions without the dot
};

struct SearchResults {
  std::vector<FileEntry> entries;
  bool limit_reached = false;  // more entries match than the search answers
};

// Entries from `path` (itself included) down to depth 5 whose lower-cased name contains the
// lower-cased `query`, narrowed by `filters`, in walk order, at most `max_results`. With a size
// or type filter only files and links are answered (folders are still walked).
SearchResults search_files(const std::string& path, const std::string& query, std::uint64_t max_results,
                           const SearchFilters& filters);

// [{"limitReached": bool}, entry, …]: an array led by its header, as a listing's answer is, so
// that a large one goes to the page in pieces that it reads while the next is handed over.
common::RawJson search_answer_json(const SearchResults& results);

// Sum of the sizes of the plain files at and below `path`; links are not followed, a missing
// path gives 0.
std::uint64_t calculate_dir_size(const std::string& path);

}  // namespace fs_services
