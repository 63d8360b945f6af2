/*
 * Decides whether two scopes conflict by comparing what either writes with what the other reads or
 * writes.
 */
#include "dispatch/change_scope.h"

#include <algorithm>

#include "common/paths_in_flight.h"

namespace dispatch {
namespace {

bool any_meets(const std::vector<std::string>& places, const std::vector<std::string>& others) {
  common::PathsInFlight held;
  for (const auto& place : others) held.add(place);
  return std::any_of(places.begin(), places.end(), [&](const std::string& place) { return held.meets(place); });
}

}  // namespace

bool scopes_meet(const ChangeScope& a, const ChangeScope& b) {
  // Asked first, since such a scope may carry empty lists, and empty lists meet nothing.
  if (a.everywhere || b.everywhere) return true;
  return any_meets(a.writes, b.writes) || any_meets(a.writes, b.reads) || any_meets(a.reads, b.writes);
}

}  // namespace dispatch
