#include "fs_services/file_search.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <tuple>

#include "fs_services/entry_list_json.h"
#include "fs_services/text_case.h"
#include "fs_services/tree_walk.h"

namespace fs_services {
namespace {

constexpr unsigned search_depth = 5;

using CalendarDate = std::tuple<int, int, int>;

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// Reads digits up to the next '-' or the end; false when there are none or anything else.
bool read_number(std::string_view& text, int& value) {
  const std::size_t end = std::min(text.find('-'), text.size());
  const auto [stop, error] = std::from_chars(text.data(), text.data() + end, value);
  if (error != std::errc() || stop != text.data() + end || end == 0) return false;
  text.remove_prefix(end);
  return true;
}

// A year-month-day text as a calendar date, or none when it is not one.
std::optional<CalendarDate> parse_date(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view rest = *text;
  int year = 0, month = 0, day = 0;
  if (!read_number(rest, year) || rest.empty() || rest[0] != '-') return std::nullopt;
  rest.remove_prefix(1);
  if (!read_number(rest, month) || rest.empty() || rest[0] != '-') return std::nullopt;
  rest.remove_prefix(1);
  if (!read_number(rest, day) || !rest.empty()) return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
  return CalendarDate{year, month, day};
}

// The filters of one search, prepared once.
struct PreparedSearch {
  std::string query;
  std::optional<std::vector<std::string>> types;
  std::optional<CalendarDate> from;
  std::optional<CalendarDate> to;
  const SearchFilters& filters;
  LocalTimeFormatter times;

  // A size or a type asks for files: folders are then walked but never answered, so that they
  // cannot fill the result cap before the files below them are reached.
  bool asks_for_files() const { return types || filters.min_size || filters.max_size; }

  // The tests after the name's; a folder that reaches them is untested by size and type.
  bool accepts(const platform::FileInfo& info, std::string_view name) {
    if (info.kind != platform::FileKind::Directory) {
      if (types) {
        const std::string extension = lower_case(extension_of(name).value_or(""));
        if (std::find(types->begin(), types->end(), extension) == types->end()) return false;
      }
      if (filters.min_size && info.size < *filters.min_size) return false;
      if (filters.max_size && info.size > *filters.max_size) return false;
    }
    if (from || to) {
      const LocalDateTime local = times.local(info.modified);
      const CalendarDate date{local.year, local.month, local.day};
      if (from && date < *from) return false;
      if (to && date > *to) return false;
    }
    return true;
  }
};

}  // namespace

SearchResults search_files(const std::string& path, const std::string& query, std::uint64_t max_results,
                           const SearchFilters& filters) {
  PreparedSearch search{lower_case(query),           std::nullopt, parse_date(filters.date_from),
                        parse_date(filters.date_to), filters,      {}};
  if (filters.file_types && !filters.file_types->empty()) {
    search.types.emplace();
    for (const auto& type : *filters.file_types) search.types->push_back(lower_case(type));
  }
  SearchResults results;
  if (max_results == 0) return results;
  std::string lowered_name;
  walk_tree(path, WalkOptions{search_depth, false}, [&](WalkEntry& entry) {
    if (search.asks_for_files() && entry.is_real_folder()) return WalkStep::Continue;
    if (!search.query.empty()) {
      lower_case_into(entry.name(), lowered_name);
      if (lowered_name.find(search.query) == std::string::npos) return WalkStep::Continue;
    }
    const platform::FileInfo* info = entry.info();
    if (info == nullptr || !search.accepts(*info, entry.name())) return WalkStep::Continue;
    // One match past the limit is looked for, and not answered, to tell a full list from a cut one.
    if (results.entries.size() == max_results) {
      results.limit_reached = true;
      return WalkStep::Stop;
    }
    results.entries.push_back(build_file_entry(entry.path(), entry.name(), *info,
                                               look_of_entry(entry.path(), entry.name(), *info), search.times));
    return WalkStep::Continue;
  });
  return results;
}

common::RawJson search_answer_json(const SearchResults& results) {
  return entry_list_json(results.entries,
                         results.limit_reached ? R"({"limitReached":true})" : R"({"limitReached":false})");
}

std::uint64_t calculate_dir_size(const std::string& path) {
  std::atomic<std::uint64_t> total{0};
  walk_tree(path, WalkOptions{std::nullopt, true, true}, [&](WalkEntry& entry) {
    if (entry.is_real_folder()) return WalkStep::Continue;
    const platform::FileInfo* info = entry.info();
    if (info != nullptr && info->kind == platform::FileKind::File) total += info->size;
    return WalkStep::Continue;
  });
  return total;
}

}  // namespace fs_services
