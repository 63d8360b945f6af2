#include "fs_services/unpack_report.h"

namespace fs_services {
namespace {

const char* reason_text(LeftOutReason reason) {
  switch (reason) {
    case LeftOutReason::UnsafeName:
      return "names that lead outside the folder";
    case LeftOutReason::LinkOutside:
      return "links that point outside the folder";
    case LeftOutReason::InTheWay:
      return "entries behind a link or a file of the same name";
    case LeftOutReason::LinkNotMade:
      return "links this system cannot make";
  }
  return "";
}

constexpr LeftOutReason all_reasons[] = {LeftOutReason::UnsafeName, LeftOutReason::LinkOutside, LeftOutReason::InTheWay,
                                         LeftOutReason::LinkNotMade};

}  // namespace

std::uint64_t UnpackReport::left_out() const {
  std::uint64_t total = 0;
  for (const auto count : counts_) total += count;
  return total;
}

void to_json(Json& json, const UnpackReport& report) {
  Json reasons = Json::array();
  for (const auto reason : all_reasons) {
    if (report.count(reason) > 0) reasons.push_back({{"reason", reason_text(reason)}, {"count", report.count(reason)}});
  }
  json = {{"left_out", report.left_out()}, {"reasons", std::move(reasons)}, {"path", report.folder()}};
}

}  // namespace fs_services
