/*
 * Groups the items left out of an archive by reason and gives the groups back as a total, one line
 * of text or JSON. Reasons are matched by their exact text, so two wordings of one cause make two
 * groups.
 */
#include "fs_services/pack_report.h"

#include <algorithm>

#include "common/utf8.h"

namespace fs_services {

void PackReport::leave_out(const std::string& reason, const std::string& name) {
  auto found =
      std::find_if(reasons_.begin(), reasons_.end(), [&](const Reason& known) { return known.text == reason; });
  // The iterator returned by insert is used from here on, since growing the vector invalidates
  // older ones.
  if (found == reasons_.end()) found = reasons_.insert(reasons_.end(), Reason{reason, 0, {}});
  ++found->count;
  // Counting goes on past the cap: 150 items under one reason give a count of 150 and the first
  // 100 names.
  if (found->names.size() < names_kept) found->names.push_back(name);
}

std::uint64_t PackReport::left_out() const {
  std::uint64_t total = 0;
  for (const auto& reason : reasons_) total += reason.count;
  return total;
}

std::string PackReport::summary() const {
  std::string text;
  for (const auto& reason : reasons_) {
    if (!text.empty()) text += "; ";
    text += reason.text + ":";
    for (std::size_t i = 0; i < reason.names.size(); ++i)
      text += (i == 0 ? " " : ", ") + common::repair_utf8(reason.names[i]);
    // True only once the cap dropped names, so the ellipsis stands for those.
    if (reason.count > reason.names.size()) text += ", …";
  }
  return text;
}

void to_json(Json& json, const PackReport& report) {
  Json reasons = Json::array();
  for (const auto& reason : report.reasons()) {
    Json names = Json::array();
    for (const auto& name : reason.names) names.push_back(name);
    reasons.push_back({{"reason", reason.text}, {"count", reason.count}, {"names", std::move(names)}});
  }
  json = {{"path", report.path()}, {"left_out", report.left_out()}, {"reasons", std::move(reasons)}};
}

}  // namespace fs_services
