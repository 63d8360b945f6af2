/*
 * Collects what an unpacking run left out and turns it into JSON. `leave_out` sorts each entry
 * into a group by reason and detail, and the totals, the names and `to_json` are all drawn from
 * those groups. A group's count takes in every entry, while its names stop at a fixed number.
 */
#include "fs_services/unpack_report.h"

#include <algorithm>

namespace fs_services {
namespace {

// How many names of one reason the answer carries; the count stays exact.
constexpr std::size_t names_kept = 50;

const char* reason_text(LeftOutReason reason) {
  switch (reason) {
    case LeftOutReason::UnsafeName: return "names that lead outside the folder";
    case LeftOutReason::LinkOutside: return "links that point outside the folder";
    case LeftOutReason::InTheWay: return "entries behind a link or a file of the same name";
    case LeftOutReason::LinkNotMade: return "links this system cannot make";
    case LeftOutReason::Unreadable: return "entries that cannot be read";
    case LeftOutReason::Replaced: return "entries replaced by a later one of the same name";
    case LeftOutReason::RefusedLink: return "links the archiver refused to make";
  }
  // Reached only by a value outside the enumeration, since each listed reason returns above.
  return "";
}

}  // namespace

void UnpackReport::leave_out(LeftOutReason reason, const std::string& name, const std::string& detail) {
  auto group = std::find_if(groups_.begin(), groups_.end(),
                            [&](const Group& g) { return g.reason == reason && g.detail == detail; });
  // `insert` may move the groups in memory, so `group` is taken anew from its result. Adding at
  // the end keeps the groups in the order first met.
  if (group == groups_.end()) group = groups_.insert(groups_.end(), Group{reason, detail, 0, {}});
  ++group->count;
  // After 60 entries with the same reason and detail, the count is 60 and the first 50 names are
  // held.
  if (group->names.size() < names_kept) group->names.push_back(name);
}

std::uint64_t UnpackReport::left_out() const {
  std::uint64_t total = 0;
  for (const auto& group : groups_) total += group.count;
  return total;
}

// One reason can have several groups, one for each detail, so all of them are added up; a reason
// never met gives 0.
std::uint64_t UnpackReport::count(LeftOutReason reason) const {
  std::uint64_t total = 0;
  for (const auto& group : groups_) total += group.reason == reason ? group.count : 0;
  return total;
}

// The limit on names holds for each group, so a reason with two details can give up to 100.
std::vector<std::string> UnpackReport::names(LeftOutReason reason) const {
  std::vector<std::string> all;
  for (const auto& group : groups_) {
    if (group.reason == reason) all.insert(all.end(), group.names.begin(), group.names.end());
  }
  return all;
}

// Groups of one reason with different details stay separate items, told apart by the detail in
// brackets after the text. When nothing was left out, `reasons` is an empty array and the folder
// is still given.
void to_json(Json& json, const UnpackReport& report) {
  Json reasons = Json::array();
  for (const auto& group : report.groups()) {
    std::string text = reason_text(group.reason);
    if (!group.detail.empty()) text += " (" + group.detail + ")";
    reasons.push_back({{"reason", std::move(text)}, {"count", group.count}, {"names", group.names}});
  }
  json = {{"left_out", report.left_out()}, {"reasons", std::move(reasons)}, {"path", report.folder()}};
}

}  // namespace fs_services
