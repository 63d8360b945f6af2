#include "common/paths_in_flight.h"

#include <optional>

#include "common/path_rules.h"

namespace common {

bool PathsInFlight::meets(const std::string& path) const {
  for (std::optional<std::string> at = path; at; at = common::path_rules::parent(*at)) {
    if (paths_.count(*at) != 0) return true;
  }
  const char separator = common::path_rules::separator_of(path);
  const std::string folder = !path.empty() && path.back() == separator ? path : path + separator;
  const auto below = paths_.lower_bound(folder);
  return below != paths_.end() && below->starts_with(folder);
}

}  // namespace common
