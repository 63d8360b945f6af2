#include "dispatch/change_scope.h"

#include <algorithm>

#include "common/paths_in_flight.h"

namespace dispatch {

bool scopes_meet(const ChangeScope& a, const ChangeScope& b) {
  if (a.everywhere || b.everywhere) return true;
  common::PathsInFlight held;
  for (const auto& path : b.paths) held.add(path);
  return std::any_of(a.paths.begin(), a.paths.end(), [&](const std::string& path) { return held.meets(path); });
}

}  // namespace dispatch
