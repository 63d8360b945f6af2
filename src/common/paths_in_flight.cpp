/*
 * Keeps normalised paths in a sorted set, and finds a meeting by walking up the parents, then
 * searching once for anything below.
 */
#include "common/paths_in_flight.h"

#include <optional>

#include "common/path_rules.h"

namespace common {

void PathsInFlight::add(const std::string& path) { paths_.insert(path_rules::normal_form(path)); }

bool PathsInFlight::meets(const std::string& named) const {
  const std::string path = path_rules::normal_form(named);
  for (std::optional<std::string> at = path; at; at = path_rules::parent(*at)) {
    if (paths_.count(*at) != 0) return true;
  }
  const char separator = path_rules::separator_of(path);
  const std::string folder = !path.empty() && path.back() == separator ? path : path + separator;
  // With its separator, "/a/" sorts after "/a-b", so such a sibling cannot hide a path below.
  const auto below = paths_.lower_bound(folder);
  return below != paths_.end() && below->starts_with(folder);
}

}  // namespace common
